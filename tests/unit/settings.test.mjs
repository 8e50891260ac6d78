// The settings editor's rules: reading-plan amounts, the alarm editor's display
// order and the entries the add buttons make.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  leadingWholeNumber,
  alarmDisplayOrder,
  newScheduleRow,
  newTask,
  newMilestone,
  newReadingPlan,
  writableEntry,
} from '../../ui/src/rules/settings.js';

describe('reading-plan amounts take the leading whole number', () => {
  const cases = [
    ['30页', 30],
    ['3.7', 3],
    ['-200', -200],
    ['三十', 0],
    ['', 0],
    ['abc', 0],
    ['300页', 300],
    [' 42', 42],
    ['-0', 0],
    ['9'.repeat(400), 0],
    [undefined, 0],
    [null, 0],
  ];
  for (const [input, expected] of cases) {
    it(`${JSON.stringify(input)} → ${expected}`, () => {
      assert.equal(leadingWholeNumber(input), expected);
      assert.ok(!Object.is(leadingWholeNumber(input), -0));
    });
  }
});

describe('alarm editor order', () => {
  const alarm = (time) => ({ time, content: '', enabled: true, repeat: 'daily' });

  it('shows an empty time first, then by time text, keeping list indices', () => {
    assert.deepEqual(alarmDisplayOrder([alarm('21:00'), alarm('07:30'), alarm('')]), [2, 1, 0]);
  });

  it('keeps alarms with equal times in list order', () => {
    assert.deepEqual(alarmDisplayOrder([alarm('09:00'), alarm('07:30'), alarm('09:00'), alarm('07:30')]), [1, 3, 0, 2]);
  });

  it('orders rows that are not objects as empty times, a number time by its text, and survives a non-list', () => {
    assert.deepEqual(alarmDisplayOrder([alarm('08:00'), null, 5, { time: 730 }]), [1, 2, 0, 3]);
    assert.deepEqual(alarmDisplayOrder({}), []);
    assert.deepEqual(alarmDisplayOrder(undefined), []);
  });
});

describe('new entries', () => {
  // 2026-08-05 10:00 local; ids carry the milliseconds since 1970 in decimal.
  const moment = new Date(2026, 7, 5, 10, 0, 0);
  const ms = String(moment.getTime());

  it('makes each kind of row with its defaults', () => {
    assert.deepEqual(newScheduleRow(), { time: '', content: '', emoji: '📌', type: '', day: '每天' });
    assert.deepEqual(newTask(moment), { id: 't' + ms, name: '', target: '', emoji: '✅' });
    assert.deepEqual(newMilestone(moment), { date: '2026-08-05', name: '新里程碑' });
    assert.deepEqual(newReadingPlan(moment), { id: 'book' + ms, name: '', mode: 'pages', startDate: '2026-08-05' });
  });

  it('gives every new row its own object', () => {
    assert.notEqual(newScheduleRow(), newScheduleRow());
  });
});

describe('writing into a draft entry', () => {
  it('turns a damaged entry into an empty object and refuses indices outside the list', () => {
    const list = [null, 7, { time: '08:00' }];
    assert.deepEqual(writableEntry(list, 0), {});
    assert.deepEqual(writableEntry(list, 1), {});
    assert.equal(writableEntry(list, 2), list[2]);
    assert.deepEqual(list, [{}, {}, { time: '08:00' }]);
    for (const i of [-1, 3, NaN, 1.5]) assert.equal(writableEntry(list, i), null);
    assert.equal(writableEntry({}, 0), null);
  });
});
