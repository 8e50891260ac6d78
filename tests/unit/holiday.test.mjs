// The holiday overview's rules: each day's share with the tasks that existed
// on it, check-in days, both streaks, each task's share, the calendar month
// and a tapped day, the reading figures and the weekly report.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { dayNumber, dateKeyOfDay } from '../../ui/src/lib/calendar.js';
import { streakDays } from '../../ui/src/rules/checkin.js';
import { seededRandom } from '../lib/seeded-random.mjs';
import { dayShare, holidayFigures, taskCountsFrom, weekSoFar } from '../../ui/src/rules/holiday.js';
import { calendarMonth, dayDetail, shiftedMonth } from '../../ui/src/rules/holiday-calendar.js';
import { holidayReading } from '../../ui/src/rules/holiday-reading.js';
import { milestonesByDate, standingCounts } from '../../ui/src/rules/milestones.js';
import { weekReport } from '../../ui/src/rules/week-report.js';

// Wednesday 2026-08-05; the holiday starts on Saturday 2026-08-01.
const TODAY = '2026-08-05';
const PROFILE = { name: '小雨', startDate: '2026-08-01' };
const HW = { id: 'hw', name: '暑假作业', emoji: '📝' };
const MATH = { id: 'math', name: '口算', emoji: '🔢' };
/** A task made in the settings editor at 10:00 local time on a date. */
const madeOn = (y, m, d, name = '弹琴') => ({ id: 't' + new Date(y, m - 1, d, 10).getTime(), name, emoji: '' });
const PIANO = madeOn(2026, 8, 3);

const day = (key) => dayNumber(key);
const shareOn = (figures, key) => dayShare(figures, day(key));

describe('date keys as day numbers', () => {
  const cases = [
    ['2026-08-05', true],
    ['2024-02-29', true],
    ['2026-02-30', false],
    ['2100-02-29', false],
    ['2026-8-5', false],
    ['2026-08-05 ', false],
    ['0050-01-01', false],
    ['', false],
    [20260805, false],
  ];
  for (const [key, readable] of cases) {
    it(`${JSON.stringify(key)} ${readable ? 'names a day and comes back as it went' : 'names no day'}`, () => {
      const n = dayNumber(key);
      if (readable) assert.equal(dateKeyOfDay(n), key);
      else assert.equal(n, null);
    });
  }
  it('consecutive days differ by one across a month and a year', () => {
    assert.equal(day('2026-08-01') - day('2026-07-31'), 1);
    assert.equal(day('2027-01-01') - day('2026-12-31'), 1);
  });
});

describe('a day\'s share and the holiday\'s figures', () => {
  // Each case: the tasks, the ticks, the profile; what chosen days show and
  // the figures that follow.
  const cases = [
    {
      name: 'a deleted task\'s entries count for neither done nor possible, but keep the day a check-in day',
      tasks: [HW, MATH],
      check: { '2026-08-03': { hw: true, gone: true }, '2026-08-04': { gone: true } },
      days: { '2026-08-03': ['checked', 1, 2, 50], '2026-08-04': ['checked', 0, 2, 0], '2026-08-02': ['none', 0, 2, 0] },
      want: { checkInDays: 2, daysSoFar: 5, currentStreak: 2, longestStreak: 2 },
    },
    {
      name: 'a day holding only false entries is a check-in day at 0 % and continues the streak',
      tasks: [HW, MATH],
      check: { '2026-08-03': { hw: true, math: true }, '2026-08-04': { hw: false, math: false }, '2026-08-05': { hw: true } },
      days: { '2026-08-04': ['checked', 0, 2, 0], '2026-08-05': ['checked', 1, 2, 50] },
      want: { checkInDays: 3, currentStreak: 3, longestStreak: 3 },
    },
    {
      name: 'a task added midway counts from the day its id was made',
      tasks: [HW, PIANO],
      check: { '2026-08-04': { hw: true, [PIANO.id]: true } },
      days: { '2026-08-02': ['none', 0, 1, 0], '2026-08-03': ['none', 0, 2, 0], '2026-08-04': ['checked', 2, 2, 100] },
      tasksWant: [['hw', '2026-08-01', 1, 5], [PIANO.id, '2026-08-03', 1, 3]],
    },
    {
      name: 'a task ticked before its id\'s day (an import) counts from its first entry, even a false one',
      tasks: [HW, madeOn(2026, 8, 4, '新')],
      check: { '2026-08-02': { [madeOn(2026, 8, 4).id]: false } },
      tasksWant: [['hw', '2026-08-01', 0, 5], [madeOn(2026, 8, 4).id, '2026-08-02', 0, 4]],
    },
    {
      name: 'a task made midway with an entry from before the start (an import) counts from the start',
      tasks: [madeOn(2026, 8, 4)],
      check: { '2026-07-25': { [madeOn(2026, 8, 4).id]: true }, '2026-08-05': { [madeOn(2026, 8, 4).id]: true } },
      tasksWant: [[madeOn(2026, 8, 4).id, '2026-08-01', 1, 5]],
    },
    {
      name: 'a task made before the start, or with an id of another kind, counts from the start',
      tasks: [madeOn(2026, 7, 1), { id: 't', name: '坏', emoji: '' }, { id: 't99999999999999999999', name: '远', emoji: '' }, { id: 'sport' }],
      check: { '2026-08-04': { sport: true } },
      tasksWant: [[madeOn(2026, 7, 1).id, '2026-08-01', 0, 5], ['t', '2026-08-01', 0, 5], ['t99999999999999999999', '2026-08-01', 0, 5], ['sport', '2026-08-01', 1, 5]],
    },
    {
      name: 'the longest streak runs across a month\'s end and stops at a day without a map',
      tasks: [HW],
      check: Object.fromEntries(
        ['2026-07-20', '2026-07-21', '2026-07-22', '2026-07-23', '2026-07-24', '2026-07-25', '2026-07-30', '2026-07-31', '2026-08-01', '2026-08-03', '2026-08-04'].map((k) => [k, { hw: true }]),
      ),
      days: { '2026-08-02': ['none', 0, 1, 0], '2026-07-31': ['before', 0, 0, 0] },
      want: { checkInDays: 3, currentStreak: 2, longestStreak: 6 },
    },
    {
      name: 'today without ticks does not end the current streak, and check-ins after today are not counted',
      tasks: [HW],
      check: { '2026-08-03': { hw: true }, '2026-08-04': { hw: true }, '2026-08-06': { hw: true }, '2026-08-07': { hw: true }, '2026-08-08': { hw: true } },
      days: { '2026-08-05': ['none', 0, 1, 0], '2026-08-06': ['future', 0, 0, 0] },
      want: { checkInDays: 2, currentStreak: 2, longestStreak: 2 },
      tasksWant: [['hw', '2026-08-01', 2, 5]],
    },
    {
      name: 'a start date in the future: no day of the holiday yet, nothing possible',
      profile: { startDate: '2026-09-01' },
      tasks: [HW, PIANO],
      check: { '2026-08-04': { hw: true, [PIANO.id]: true }, '2026-08-05': { hw: true } },
      days: { '2026-08-05': ['before', 0, 0, 0], '2026-09-01': ['future', 0, 0, 0] },
      // The current streak is the week card's, which no start date bounds.
      want: { start: '2026-09-01', daysSoFar: 0, checkInDays: 0, currentStreak: 2, longestStreak: 2 },
      tasksWant: [['hw', '2026-09-01', 0, 0], [PIANO.id, '2026-09-01', 0, 0]],
    },
    {
      name: 'unreadable dates in the records are left out of every figure',
      tasks: [HW, PIANO],
      check: {
        '2026-07-32': { hw: true }, // read leniently, this would be the start day
        '2026-8-4': { hw: true, [PIANO.id]: true },
        '2026-08-02T00:00': { [PIANO.id]: false },
        garbage: { hw: true },
        '2026-08-04': 'not a map',
        '2026-08-05': { hw: true },
      },
      days: { '2026-08-04': ['none', 0, 2, 0], '2026-08-05': ['checked', 1, 2, 50] },
      want: { checkInDays: 1, currentStreak: 1, longestStreak: 1 },
      tasksWant: [['hw', '2026-08-01', 1, 5], [PIANO.id, '2026-08-03', 0, 3]],
    },
    {
      name: 'no profile: the holiday starts on the default date; a profile date past the month\'s end rolls over as in the header',
      profile: { startDate: '2026-07-32' },
      tasks: [HW],
      check: {},
      want: { start: '2026-08-01', daysSoFar: 5 },
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const figures = holidayFigures(c.tasks, c.check, c.profile ?? PROFILE, TODAY);
      for (const [key, [state, done, possible, rate]] of Object.entries(c.days ?? {})) {
        assert.deepEqual(shareOn(figures, key), { state, done, possible, rate }, key);
      }
      if (c.want) {
        const picked = Object.fromEntries(Object.keys(c.want).map((k) => [k, figures[k]]));
        assert.deepEqual(picked, c.want);
      }
      if (c.tasksWant) {
        assert.deepEqual(
          figures.tasks.map((t) => [t.id, dateKeyOfDay(t.from), t.done, t.possible]),
          c.tasksWant,
        );
      }
    });
  }

  it('the current streak is the week card\'s, whatever the pattern of days', () => {
    const { random } = seededRandom(5);
    for (let round = 0; round < 200; round++) {
      const check = {};
      for (let back = -3; back < 40; back++) {
        if (random() < 0.8) check[dateKeyOfDay(day(TODAY) - back)] = random() < 0.2 ? {} : { hw: random() < 0.5 };
      }
      assert.equal(holidayFigures([HW], check, PROFILE, TODAY).currentStreak, streakDays(check, TODAY), JSON.stringify(check));
    }
  });

  it('damaged records give empty figures, not errors', () => {
    for (const check of [null, [], 'x', 5]) {
      const figures = holidayFigures([null, HW, 7], check, null, TODAY);
      assert.deepEqual([figures.checkInDays, figures.tasks.length, figures.longestStreak], [0, 1, 0]);
    }
  });

  it('this week so far: Monday to today, each day with the tasks that existed, from the start when it is later', () => {
    const check = { '2026-08-03': { hw: true, math: true }, '2026-08-04': { hw: true }, '2026-08-05': { math: true } };
    assert.deepEqual(weekSoFar(holidayFigures([HW, MATH], check, PROFILE, TODAY), '2026-08-03'), { done: 4, possible: 6, rate: 67 });
    const lateStart = holidayFigures([HW, MATH], check, { startDate: '2026-08-04' }, TODAY);
    assert.deepEqual(weekSoFar(lateStart, '2026-08-03'), { done: 2, possible: 4, rate: 50 });
    const addedTuesday = holidayFigures([HW, madeOn(2026, 8, 4)], check, PROFILE, TODAY);
    assert.deepEqual(weekSoFar(addedTuesday, '2026-08-03'), { done: 2, possible: 5, rate: 40 });
  });

  it('taskCountsFrom takes the earlier of the id\'s day and the first entry, never before the start', () => {
    const start = day('2026-08-01');
    const id = madeOn(2026, 8, 10).id;
    assert.equal(taskCountsFrom(id, Infinity, start), day('2026-08-10'));
    assert.equal(taskCountsFrom(id, day('2026-08-07'), start), day('2026-08-07'));
    assert.equal(taskCountsFrom(id, day('2026-07-07'), start), start);
    assert.equal(taskCountsFrom('hw', day('2026-08-07'), start), start);
  });
});

describe('the calendar month', () => {
  const check = {
    '2026-08-01': { hw: true, math: true },
    '2026-08-03': { hw: true, math: false },
    '2026-08-04': { hw: false },
    '2026-08-05': { hw: true, math: true },
  };
  const figures = holidayFigures([HW, MATH], check, { startDate: '2026-08-02' }, TODAY);
  const milestones = [{ date: '2026-08-04', name: '口算满分' }, { date: '2026-08-04', name: '背完古诗' }, { date: '2026-08-20', name: '作业一半' }];
  const byDate = milestonesByDate(milestones, { '2026-08-04||背完古诗': true }, TODAY);

  it('August 2026 starts on a Saturday: five empty cells, six weeks, Monday first', () => {
    const weeks = calendarMonth(figures, byDate, { year: 2026, month: 8 });
    assert.equal(weeks.length, 6);
    assert.deepEqual(weeks[0].map((cell) => cell && cell.date), [null, null, null, null, null, 1, 2]);
    assert.deepEqual(weeks[5].map((cell) => cell && cell.date), [31, null, null, null, null, null, null]);
  });

  it('each day: its state, band, count and spoken label', () => {
    const cells = new Map(calendarMonth(figures, byDate, { year: 2026, month: 8 }).flat().filter(Boolean).map((c) => [c.key, c]));
    const seen = (key) => {
      const { state, band, count, isToday, milestones: n, label } = cells.get(key);
      return { state, band, count, isToday, milestones: n, label };
    };
    assert.deepEqual(seen('2026-08-01'), { state: 'before', band: null, count: '', isToday: false, milestones: 0, label: '8月1日 假期还没开始' });
    assert.deepEqual(seen('2026-08-02'), { state: 'none', band: null, count: '', isToday: false, milestones: 0, label: '8月2日 未打卡' });
    assert.deepEqual(seen('2026-08-03'), { state: 'checked', band: 'low', count: '1/2', isToday: false, milestones: 0, label: '8月3日 完成 1/2' });
    assert.deepEqual(seen('2026-08-04'), { state: 'checked', band: 'low', count: '0/2', isToday: false, milestones: 2, label: '8月4日 完成 0/2，2 个里程碑' });
    assert.deepEqual(seen('2026-08-05'), { state: 'checked', band: 'high', count: '2/2', isToday: true, milestones: 0, label: '8月5日（今天） 完成 2/2' });
    assert.deepEqual(seen('2026-08-20'), { state: 'future', band: null, count: '', isToday: false, milestones: 1, label: '8月20日 还没到，1 个里程碑' });
  });

  it('the months around: back across a year, and a month that starts on a Monday', () => {
    assert.deepEqual(shiftedMonth('2026-01-15', -1), { year: 2025, month: 12 });
    assert.deepEqual(shiftedMonth('2026-08-31', 1), { year: 2026, month: 9 });
    const june = calendarMonth(figures, byDate, shiftedMonth(TODAY, -2));
    assert.equal(june[0][0].key, '2026-06-01');
    assert.ok(june.flat().every((cell) => cell === null || cell.state === 'before'));
  });

  it('a tapped day: the tasks of that day with their ticks, and its milestones with their standing', () => {
    assert.deepEqual(dayDetail(figures, check, byDate, '2026-08-04'), {
      title: '8月4日 周二',
      summary: '完成 0/2（0%）',
      ticks: [{ emoji: '📝', name: '暑假作业', done: false }, { emoji: '🔢', name: '口算', done: false }],
      milestones: [{ name: '口算满分', standing: 'overdue', text: '已逾期' }, { name: '背完古诗', standing: 'achieved', text: '已达成' }],
    });
    const added = holidayFigures([HW, madeOn(2026, 8, 4)], check, PROFILE, TODAY);
    assert.deepEqual(dayDetail(added, check, byDate, '2026-08-03').ticks.map((t) => t.name), ['暑假作业']);
    const texts = ['2026-08-01', '2026-08-02', '2026-08-20'].map((key) => {
      const detail = dayDetail(figures, check, byDate, key);
      return [detail.summary, detail.ticks.length];
    });
    assert.deepEqual(texts, [['假期还没开始', 0], ['这天没有打卡', 2], ['这天还没到', 0]]);
    assert.equal(dayDetail(holidayFigures([HW], {}, PROFILE, TODAY), {}, byDate, TODAY).summary, '今天还没打卡哦');
    assert.equal(dayDetail(figures, check, byDate, '2026-02-30'), null);
  });
});

describe('milestones by standing', () => {
  it('achieved, overdue (due and not achieved, a cleared date included) and open', () => {
    const list = [
      { date: '2026-08-01', name: '甲' },
      { date: '2026-08-05', name: '乙' },
      { date: '2026-08-09', name: '丙' },
      { date: '', name: '丁' },
      { date: '2026-08-20', name: '戊' },
      null,
    ];
    assert.deepEqual(standingCounts(list, { '2026-08-01||甲': true, '2026-08-20||戊': true, '2026-08-09': true }, TODAY), {
      achieved: 2,
      overdue: 2,
      open: 1,
    });
  });
});

describe('reading over the holiday', () => {
  const plans = [
    { id: 'b1', name: '父与子', mode: 'pages', total: 200 },
    { id: 'b2', name: '西游记', mode: 'chapters', total: -40 },
    { id: 'b3', name: '听故事', mode: 'time' },
  ];
  const entries = [
    { bookId: 'b1', date: '2026-07-08', amount: 100 }, // before the four weeks and the start
    { bookId: 'b1', date: '2026-07-09', amount: 5 }, // first of the four weeks, before the start
    { bookId: 'b1', date: '2026-08-02', amount: 15 },
    { bookId: 'b1', date: '2026-08-02', amount: 10 },
    { bookId: 'b1', date: '2026-08-05', amount: '20' },
    { bookId: 'b2', date: '2026-08-04', amount: 3 },
    { bookId: 'gone', date: '2026-08-04', amount: 9 },
    { bookId: 'b1', date: '2026-08-06', amount: 50 },
    { bookId: 'b1', date: '2026-8-3', amount: 50 },
    null,
  ];

  it('days of the last four weeks per unit, books since the start, this week per book', () => {
    const reading = holidayReading(entries, plans, '2026-08-01', '2026-08-03', TODAY);
    assert.equal(reading.recentDays.length, 28);
    assert.deepEqual([reading.recentDays[0], reading.recentDays.at(-1)], ['2026-07-09', TODAY]);
    const pages = reading.units.find((u) => u.unit === '页');
    assert.deepEqual(
      { total: pages.total, daysRead: pages.daysRead, most: pages.most, first: pages.amounts[0], aug2: pages.amounts[24], today: pages.amounts[27] },
      { total: 50, daysRead: 3, most: 25, first: 5, aug2: 25, today: 20 },
    );
    assert.deepEqual(reading.units.map((u) => u.unit), ['页', '章回']);
    assert.deepEqual(reading.books, [
      { name: '父与子', unit: '页', amount: 45, target: 200, percent: 23 },
      { name: '西游记', unit: '章回', amount: 3, target: 40, percent: 8 },
    ]);
    assert.deepEqual(reading.week, [
      { name: '父与子', unit: '页', amount: 20, days: 1 },
      { name: '西游记', unit: '章回', amount: 3, days: 1 },
    ]);
  });

  it('nothing read, or damaged records: empty figures', () => {
    assert.deepEqual(holidayReading('x', null, '2026-08-01', '2026-08-03', TODAY).units, []);
    assert.deepEqual(holidayReading(entries, plans, '2026-08-01', '2026-08-03', 'not a day'), { recentDays: [], units: [], books: [], week: [] });
  });
});

describe('the weekly report', () => {
  // Start on Tuesday 08-04: Monday is not counted; piano was added on Wednesday.
  const piano = madeOn(2026, 8, 5);
  const records = {
    profile: { name: '小雨', startDate: '2026-08-04' },
    taskCheck: { '2026-08-03': { hw: true }, '2026-08-04': { hw: true, math: false }, '2026-08-05': { hw: true, math: true, [piano.id]: false } },
    shortTermMilestones: [{ date: '2026-08-04', name: '口算满分' }, { date: '2026-08-09', name: '读完一本' }, { date: '2026-08-10', name: '下周的' }, { date: '2026-08-02', name: '上周的' }],
    milestoneDone: { '2026-08-09||读完一本': true },
  };
  const tasks = [HW, MATH, piano];
  const figures = holidayFigures(tasks, records.taskCheck, records.profile, TODAY);
  const reading = holidayReading([{ bookId: 'b1', date: '2026-08-04', amount: 12 }], [{ id: 'b1', name: '父与子', mode: 'pages' }], figures.start, '2026-08-03', TODAY);
  const report = weekReport(records, figures, reading, TODAY);

  it('title, week and streak lines', () => {
    assert.equal(report.title, '小雨 的本周报告');
    assert.deepEqual(report.lines, ['2026-08-03 至 2026-08-09', '本周至今完成 3/5 项（60%） · 本周打卡 2 天', '🔥 连续打卡 3 天 · 最长连续 3 天']);
  });

  it('each task\'s ticks per day, — where a day or a task does not count, and the days\' totals', () => {
    const [days] = report.tables;
    assert.deepEqual(days.columns, ['任务', '一 8.3', '二 8.4', '三 8.5', '四 8.6', '五 8.7', '六 8.8', '日 8.9', '合计']);
    assert.deepEqual(days.rows, [
      ['📝 暑假作业', '—', '✓', '✓', '—', '—', '—', '—', '2/2'],
      ['🔢 口算', '—', '○', '✓', '—', '—', '—', '—', '1/2'],
      ['✅ 弹琴', '—', '—', '○', '—', '—', '—', '—', '0/1'],
    ]);
    assert.deepEqual(days.foot, [
      ['完成', '—', '1/2', '2/3', '—', '—', '—', '—', '3/5'],
      ['完成率', '—', '50%', '67%', '—', '—', '—', '—', '60%'],
    ]);
  });

  it('the week\'s reading and the week\'s milestones with their standing', () => {
    const [, books, milestones] = report.tables;
    assert.deepEqual(books.rows, [['父与子', '12页', '1 天']]);
    assert.deepEqual(milestones.rows, [['2026-08-04', '口算满分', '已逾期'], ['2026-08-09', '读完一本', '已达成']]);
    const quiet = weekReport({ ...records, shortTermMilestones: [] }, figures, { ...reading, week: [] }, TODAY);
    assert.deepEqual(quiet.tables.slice(1).map((t) => [t.rows.length, t.empty]), [[0, '本周没有阅读记录'], [0, '本周没有里程碑']]);
  });
});
