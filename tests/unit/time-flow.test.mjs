// The watch that tells the page a new minute or a new day has begun: what
// counts as a change between two looks at the clock, including jumps of the
// wall clock, and that each change is told once.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createTimeWatch, timeChange, timeMark } from '../../ui/src/app/time-flow.js';

// Local wall-clock moments, whatever the time zone of the test run.
const at = (y, mo, d, h, mi, s = 0) => new Date(y, mo - 1, d, h, mi, s);

describe('change between two looks at the clock', () => {
  const cases = [
    ['a second later in the same minute', at(2026, 8, 5, 10, 29, 0), at(2026, 8, 5, 10, 29, 59), null],
    ['into the next minute', at(2026, 8, 5, 10, 29, 59), at(2026, 8, 5, 10, 30, 0), 'minute'],
    ['past midnight', at(2026, 8, 5, 23, 59, 59), at(2026, 8, 6, 0, 0, 0), 'day'],
    ['past the end of a month and a year', at(2026, 12, 31, 23, 59, 59), at(2027, 1, 1, 0, 0, 1), 'day'],
    ['the clock set forward five hours', at(2026, 8, 5, 10, 0, 30), at(2026, 8, 5, 15, 0, 30), 'minute'],
    ['the clock set back two hours', at(2026, 8, 5, 10, 0, 30), at(2026, 8, 5, 8, 0, 30), 'minute'],
    ['a wake-up a whole day later in the same minute', at(2026, 8, 5, 10, 0, 0), at(2026, 8, 6, 10, 0, 20), 'day'],
    ['the clock set back over midnight', at(2026, 8, 6, 0, 0, 5), at(2026, 8, 5, 23, 59, 50), 'day'],
  ];
  for (const [name, before, after, change] of cases) {
    it(`${name}: ${change}`, () => assert.equal(timeChange(timeMark(before), timeMark(after)), change));
  }

  it('marks a moment by its local date key and HH:MM', () => {
    assert.deepEqual(timeMark(at(2026, 8, 5, 7, 3, 59)), { day: '2026-08-05', minute: '07:03' });
  });
});

describe('time watch', () => {
  function recordingWatch(start) {
    const seen = [];
    const look = createTimeWatch((change, previous, current) => seen.push([change, previous.minute, current.minute]), start);
    return { look, seen };
  }

  it('tells each new minute and day once, however many looks fall inside it', () => {
    const { look, seen } = recordingWatch(at(2026, 8, 5, 23, 58, 30));
    for (const s of [31, 45, 59]) look(at(2026, 8, 5, 23, 58, s));
    look(at(2026, 8, 5, 23, 59, 0));
    look(at(2026, 8, 5, 23, 59, 1));
    look(at(2026, 8, 6, 0, 0, 0));
    look(at(2026, 8, 6, 0, 0, 1));
    assert.deepEqual(seen, [
      ['minute', '23:58', '23:59'],
      ['day', '23:59', '00:00'],
    ]);
  });

  it('a look after a long pause tells one change from the last look, not one per minute missed', () => {
    const { look, seen } = recordingWatch(at(2026, 8, 5, 10, 0, 0));
    look(at(2026, 8, 5, 14, 30, 0));
    assert.deepEqual(seen, [['minute', '10:00', '14:30']]);
  });

  it('a failing redraw is not repeated at the next look in the same minute', () => {
    let calls = 0;
    const look = createTimeWatch(() => {
      calls++;
      throw new Error('redraw failed');
    }, at(2026, 8, 5, 10, 0, 0));
    assert.throws(() => look(at(2026, 8, 5, 10, 1, 0)), /redraw failed/);
    look(at(2026, 8, 5, 10, 1, 1));
    assert.equal(calls, 1);
  });
});
