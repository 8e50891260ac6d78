import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  weekFigures,
  streakDays,
  completionRate,
  bandColor,
  isCheckInDay,
} from '../../ui/src/rules/checkin.js';
import { sampleList } from '../../ui/src/store/sample-data.js';

const TASKS = sampleList('tasks'); // six tasks
const ALL = Object.fromEntries(TASKS.map((t) => [t.id, true]));
const ACCENT = '#0ea5e9';

function ticks(ids) {
  return Object.fromEntries(ids.map((id) => [id, true]));
}

function manyTasks(n) {
  return Array.from({ length: n }, (_, i) => ({ id: 'x' + i, name: 'n' + i, target: '', emoji: '' }));
}

describe('weekFigures', () => {
  const cases = [
    {
      name: 'Monday with every task ticked: the six days to come count too',
      today: '2026-08-03',
      check: { '2026-08-03': ALL },
      want: { done: 6, possible: 42, checkInDays: 1, rate: 14 },
    },
    {
      name: 'Wednesday after a full Monday and four ticks today',
      today: '2026-08-05',
      check: { '2026-08-03': ALL, '2026-08-05': ticks(['hw', 'math', 'write', 'read']) },
      want: { done: 10, possible: 42, checkInDays: 2, rate: 24 },
    },
    {
      name: 'every task on every day of the week',
      today: '2026-08-09',
      check: Object.fromEntries(['03', '04', '05', '06', '07', '08', '09'].map((d) => ['2026-08-' + d, ALL])),
      want: { done: 42, possible: 42, checkInDays: 7, rate: 100 },
    },
    {
      name: 'ticks outside the week are not counted',
      today: '2026-08-05',
      check: { '2026-08-02': ALL, '2026-08-10': ALL },
      want: { done: 0, possible: 42, checkInDays: 0, rate: 0 },
    },
    {
      name: 'a day holding only false entries is a check-in day with nothing done',
      today: '2026-08-05',
      check: { '2026-08-05': { hw: false } },
      want: { done: 0, possible: 42, checkInDays: 1, rate: 0 },
    },
    {
      name: 'entries of deleted tasks count as check-in but never as done',
      today: '2026-08-05',
      check: { '2026-08-04': { gone: true, hw: true } },
      want: { done: 1, possible: 42, checkInDays: 1, rate: 2 },
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const { done, possible, checkInDays, rate } = weekFigures(TASKS, c.check, c.today);
      assert.deepEqual({ done, possible, checkInDays, rate }, c.want);
    });
  }

  it('rounds halves up before choosing the band: 79.5 is 80 and green, 59.5 is 60 and the accent', () => {
    const tasks = manyTasks(200); // 1400 possible in the week
    const spread = (n) => {
      // n ticks spread over Monday to Sunday, 200 a day at most.
      const check = {};
      for (let day = 0; n > 0; day++) {
        const k = Math.min(200, n);
        check['2026-08-0' + (3 + day)] = ticks(tasks.slice(0, k).map((t) => t.id));
        n -= k;
      }
      return check;
    };
    const high = weekFigures(tasks, spread(1113), '2026-08-09'); // 79.5 %
    const mid = weekFigures(tasks, spread(833), '2026-08-09'); // 59.5 %
    assert.equal(high.rate, 80);
    assert.equal(bandColor(high.rate, ACCENT), '#10b981');
    assert.equal(mid.rate, 60);
    assert.equal(bandColor(mid.rate, ACCENT), ACCENT);
  });

  it('lays out Monday to Sunday with labels, short dates and today/future marks (Sunday ends the week)', () => {
    const { days } = weekFigures(TASKS, { '2026-08-03': ALL, '2026-08-05': { hw: false } }, '2026-08-05');
    assert.deepEqual(
      days.map((d) => [d.key, d.label, d.short, d.isToday, d.future, d.checkedIn, d.rate]),
      [
        ['2026-08-03', '一', '8.3', false, false, true, 100],
        ['2026-08-04', '二', '8.4', false, false, false, 0],
        ['2026-08-05', '三', '8.5', true, false, true, 0],
        ['2026-08-06', '四', '8.6', false, true, false, 0],
        ['2026-08-07', '五', '8.7', false, true, false, 0],
        ['2026-08-08', '六', '8.8', false, true, false, 0],
        ['2026-08-09', '日', '8.9', false, true, false, 0],
      ],
    );
  });

  it('on a Sunday the week is the six days before and today; it crosses a month end', () => {
    const { days } = weekFigures(TASKS, {}, '2026-08-02');
    assert.deepEqual(days.map((d) => d.key), ['2026-07-27', '2026-07-28', '2026-07-29', '2026-07-30', '2026-07-31', '2026-08-01', '2026-08-02']);
    assert.equal(days.filter((d) => d.future).length, 0);
  });

  it('only the current task list counts: a new task raises possible on past days too', () => {
    const withNew = [...TASKS, { id: 'new', name: '新任务', target: '', emoji: '' }];
    const f = weekFigures(withNew, { '2026-08-03': ALL }, '2026-08-05');
    assert.equal(f.possible, 49);
    assert.equal(f.days[0].possible, 7);
    assert.equal(f.days[0].rate, 86);
  });

  it('no tasks: 0/0, rate 0 in the red band; an old day map still makes a check-in day at 0%', () => {
    const f = weekFigures([], { '2026-08-04': { hw: true } }, '2026-08-05');
    assert.deepEqual([f.done, f.possible, f.rate, f.checkInDays], [0, 0, 0, 1]);
    assert.equal(bandColor(f.rate, ACCENT), '#ef4444');
    assert.equal(f.days[1].rate, 0);
  });

  it('damaged records never throw and read as nothing', () => {
    const damaged = [null, 7, ['hw'], { id: 'hw' }, { name: 'no id' }];
    const f = weekFigures(damaged, { '2026-08-03': ['hw'], '2026-08-04': 'x', '2026-08-05': { hw: 'yes', undefined: 1 } }, '2026-08-05');
    assert.deepEqual([f.done, f.possible, f.checkInDays], [0, 14, 1]);
    assert.equal(weekFigures(null, null, '2026-08-05').possible, 0);
  });
});

describe('completion rate and colour bands', () => {
  const cases = [
    [0, 0, 0, '#ef4444'],
    [6, 42, 14, '#ef4444'],
    [159, 200, 80, '#10b981'], // 79.5
    [158, 200, 79, ACCENT], // 79.0
    [119, 200, 60, ACCENT], // 59.5
    [1189, 2000, 59, '#ef4444'], // 59.45
    [42, 42, 100, '#10b981'],
  ];
  for (const [done, possible, rate, colour] of cases) {
    it(`${done}/${possible} → ${rate}%`, () => {
      assert.equal(completionRate(done, possible), rate);
      assert.equal(bandColor(completionRate(done, possible), ACCENT), colour);
    });
  }
});

describe('streakDays', () => {
  const cases = [
    { name: 'today empty, yesterday and the day before ticked', check: { '2026-08-04': ALL, '2026-08-03': { hw: true } }, want: 2 },
    { name: 'neither today nor yesterday, whatever lies further back', check: { '2026-08-03': ALL, '2026-08-02': ALL }, want: 0 },
    { name: 'today only', check: { '2026-08-05': { hw: true } }, want: 1 },
    { name: 'today ticked, yesterday not', check: { '2026-08-05': { hw: true }, '2026-08-03': ALL }, want: 1 },
    { name: 'a day of false entries continues the streak', check: { '2026-08-05': { hw: true }, '2026-08-04': { hw: false }, '2026-08-03': ALL }, want: 3 },
    { name: 'an empty day map breaks it', check: { '2026-08-05': ALL, '2026-08-04': {}, '2026-08-03': ALL }, want: 1 },
    { name: 'damaged day maps are no check-in', check: { '2026-08-05': ALL, '2026-08-04': ['hw'], '2026-08-03': ALL }, want: 1 },
    { name: 'nothing at all', check: {}, want: 0 },
    { name: 'not a map', check: null, want: 0 },
  ];
  for (const c of cases) {
    it(c.name, () => {
      assert.equal(streakDays(c.check, '2026-08-05'), c.want);
    });
  }

  it('walks across month and year ends without a limit (ten years back)', () => {
    const check = {};
    const day = new Date(Date.UTC(2027, 0, 2));
    for (let i = 0; i < 3653; i++) {
      check[day.toISOString().slice(0, 10)] = { hw: i % 2 === 0 };
      day.setUTCDate(day.getUTCDate() - 1);
    }
    assert.equal(streakDays(check, '2027-01-02'), 3653);
    assert.equal(streakDays(check, '2027-01-03'), 3653);
  });

  it('is not confused by a daylight-saving change in the local zone', (t) => {
    // The walk steps calendar dates, not 24-hour spans of local time; the 29 March
    // and 25 October changes of central Europe lie inside this run. Node applies a
    // new TZ at once.
    const saved = process.env.TZ;
    process.env.TZ = 'Europe/Berlin';
    t.after(() => {
      if (saved === undefined) delete process.env.TZ;
      else process.env.TZ = saved;
    });
    assert.equal(new Date(2026, 2, 29, 12).getTimezoneOffset(), -120);
    const check = {};
    const day = new Date(Date.UTC(2026, 10, 1));
    for (let i = 0; i < 300; i++) {
      check[day.toISOString().slice(0, 10)] = { hw: true };
      day.setUTCDate(day.getUTCDate() - 1);
    }
    assert.equal(streakDays(check, '2026-11-01'), 300);
  });
});

describe('isCheckInDay', () => {
  const cases = [
    [{ hw: true }, true],
    [{ hw: false }, true],
    [{}, false],
    [null, false],
    [[], false],
    ['2026', false],
  ];
  for (const [map, want] of cases) {
    it(`${JSON.stringify(map)} → ${want}`, () => assert.equal(isCheckInDay(map), want));
  }
});
