// Which alarms are due on a day, and what today's reminder card lists: order,
// passed/now/later states, the next reminder with its minute count, the count.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { isAlarmDueToday, dueAlarmsSorted, todayReminderList, minutesUntil } from '../../ui/src/rules/alarms.js';

// 2026-08-08 is a Saturday, 2026-08-09 a Sunday, 2026-08-10 a Monday.
const SAT = new Date(2026, 7, 8, 9, 0);
const SUN = new Date(2026, 7, 9, 9, 0);
const MON = new Date(2026, 7, 10, 9, 0);
const FRI = new Date(2026, 7, 14, 9, 0);

const alarm = (fields) => ({ time: '08:00', content: 'x', enabled: true, repeat: 'daily', ...fields });

describe('isAlarmDueToday', () => {
  const cases = [
    { name: 'daily', fields: {}, due: { SAT: true, SUN: true, MON: true, FRI: true } },
    { name: 'weekday', fields: { repeat: 'weekday' }, due: { SAT: false, SUN: false, MON: true, FRI: true } },
    { name: 'weekend', fields: { repeat: 'weekend' }, due: { SAT: true, SUN: true, MON: false, FRI: false } },
    { name: 'once', fields: { repeat: 'once' }, due: { SAT: true, SUN: true, MON: true, FRI: true } },
    { name: 'unknown repeat counts as daily', fields: { repeat: 'monthly' }, due: { SAT: true, SUN: true, MON: true, FRI: true } },
    { name: 'missing repeat counts as daily', fields: { repeat: undefined }, due: { SAT: true, SUN: true, MON: true, FRI: true } },
    { name: 'switched off', fields: { enabled: false }, due: { SAT: false, SUN: false, MON: false, FRI: false } },
    { name: 'switched-off once', fields: { enabled: false, repeat: 'once' }, due: { SAT: false, SUN: false, MON: false, FRI: false } },
    { name: 'enabled 0 is not exactly false', fields: { enabled: 0, repeat: 'weekday' }, due: { SAT: false, SUN: false, MON: true, FRI: true } },
  ];
  const days = { SAT, SUN, MON, FRI };
  for (const { name, fields, due } of cases) {
    it(name, () => {
      for (const [day, expected] of Object.entries(due)) {
        assert.equal(isAlarmDueToday(alarm(fields), days[day]), expected, day);
      }
    });
  }

  it('entries that are not objects are never due', () => {
    for (const entry of [null, undefined, 5, 'daily', [alarm({})]]) assert.equal(isAlarmDueToday(entry, MON), false);
  });

  it('tests against the current date when none is given', (t) => {
    t.mock.timers.enable({ apis: ['Date'], now: new Date(2026, 7, 8, 12, 0) });
    assert.equal(isAlarmDueToday(alarm({ repeat: 'weekday' })), false);
    t.mock.timers.setTime(new Date(2026, 7, 10, 12, 0).getTime());
    assert.equal(isAlarmDueToday(alarm({ repeat: 'weekday' })), true);
  });
});

describe('dueAlarmsSorted', () => {
  it('sorts by time text, keeps saved order for equal times and drops alarms not due', () => {
    const list = [
      alarm({ time: '19:30', content: 'a' }),
      alarm({ time: '07:30', content: 'b' }),
      alarm({ time: '07:30', content: 'c', enabled: false }),
      alarm({ time: '07:30', content: 'd' }),
      alarm({ time: '12:00', content: 'e', repeat: 'weekday' }),
      alarm({ time: '', content: 'f' }),
      alarm({ time: '7:30', content: 'g' }),
    ];
    assert.deepEqual(dueAlarmsSorted(list, SAT).map((a) => a.content), ['f', 'b', 'd', 'a', 'g']);
    assert.deepEqual(dueAlarmsSorted(list, MON).map((a) => a.content), ['f', 'b', 'd', 'e', 'a', 'g']);
  });

  it('a stored value that is not a list gives nothing', () => {
    assert.deepEqual(dueAlarmsSorted({}, MON), []);
    assert.deepEqual(dueAlarmsSorted(null, MON), []);
  });
});

describe('todayReminderList', () => {
  it('at 10:29:40: 10:29 is now, 10:30 is next in 1 minute', () => {
    const at = new Date(2026, 7, 5, 10, 29, 40);
    const list = [alarm({ time: '10:30', content: '户外运动' }), alarm({ time: '10:29', content: '喝水' }), alarm({ time: '07:30', content: '起床' })];
    assert.deepEqual(todayReminderList(list, at), {
      rows: [
        { time: '07:30', content: '起床', state: 'passed', missed: false },
        { time: '10:29', content: '喝水', state: 'now', missed: false },
        { time: '10:30', content: '户外运动', state: 'later', missed: false },
      ],
      next: { content: '户外运动', minutes: 1 },
      count: 3,
    });
  });

  it('when every due alarm has passed there is no next line, and the count keeps them all', () => {
    const at = new Date(2026, 7, 5, 22, 0);
    const result = todayReminderList([alarm({ time: '07:30' }), alarm({ time: '21:00' })], at);
    assert.equal(result.next, null);
    assert.equal(result.count, 2);
  });

  it('two alarms at the same later time: both listed, the next line names the first saved', () => {
    const at = new Date(2026, 7, 5, 6, 0);
    const result = todayReminderList([alarm({ time: '07:30', content: '先' }), alarm({ time: '07:30', content: '后' })], at);
    assert.deepEqual(result.rows.map((r) => r.content), ['先', '后']);
    assert.deepEqual(result.next, { content: '先', minutes: 90 });
  });

  it('nothing due (none, all off, only weekday ones on Saturday) gives an empty list', () => {
    for (const list of [[], [alarm({ enabled: false })], [alarm({ repeat: 'weekday' })]]) {
      assert.deepEqual(todayReminderList(list, SAT), { rows: [], next: null, count: 0 });
    }
  });

  it('a hand-typed 7:30 compares as text: later than 07:31, and an empty time is passed', () => {
    const at = new Date(2026, 7, 5, 7, 31);
    const result = todayReminderList([alarm({ time: '7:30', content: 'h' }), alarm({ time: '' })], at);
    assert.deepEqual(result.rows.map((r) => [r.time, r.state]), [['', 'passed'], ['7:30', 'later']]);
    // The count from 07:31 back to 7:30 would be negative; it is left unknown.
    assert.deepEqual(result.next, { content: 'h', minutes: null });
  });

  it('fields of the wrong type render as empty text instead of failing', () => {
    const at = new Date(2026, 7, 5, 9, 0);
    const list = [{ time: { h: 8 }, content: ['x'], enabled: true, repeat: 7 }, null, { time: 930, content: 42 }];
    const result = todayReminderList(list, at);
    assert.deepEqual(result.rows, [
      { time: '', content: '', state: 'passed', missed: false },
      { time: '930', content: '42', state: 'later', missed: false },
    ]);
    assert.deepEqual(result.next, { content: '42', minutes: null });
  });
});

describe('minutesUntil', () => {
  const cases = [
    ['10:30', '10:29', 1],
    ['23:59', '00:00', 1439],
    ['08:05', '07:55', 10],
    ['10:29', '10:29', null],
    ['abc', '10:00', null],
    ['', '10:00', null],
  ];
  for (const [time, nowText, expected] of cases) {
    it(`${time || '(empty)'} at ${nowText} → ${expected}`, () => assert.equal(minutesUntil(time, nowText), expected));
  }
});
