// Time as an input of the page. A one-second watch notices when the minute or
// the calendar day has changed and hands the change to the refresh, which
// redraws what reads it (today's reminder card each minute; the header and
// the today and check tabs each day). Each tick compares its day and minute
// with the previous tick's rather than counting ticks, so a computer waking
// from sleep or a clock set forward or back is caught at the next tick. A
// hidden tab is left alone, since showing a tab draws it afresh, and the
// settings editor reads no time: its rows may hold the user's typing.
import { now } from '../lib/clock.js';
import { dateKeyOf, nowHHMM } from '../lib/calendar.js';
import { followReadDate } from '../views/reading-log.js';
import { timeChanged } from './tabs.js';

/** The calendar day (date key) and the minute (HH:MM) a moment falls in. */
export function timeMark(moment) {
  return { day: dateKeyOf(moment), minute: nowHHMM(moment) };
}

/** 'day' when two marks lie on different days, 'minute' when only their
 *  minutes differ, null when they are the same. Any difference counts, later
 *  or earlier, so a clock set back is a change too. */
export function timeChange(previous, current) {
  if (previous.day !== current.day) return 'day';
  if (previous.minute !== current.minute) return 'minute';
  return null;
}

/**
 * A watch that remembers the mark of the previous look. Each call of the
 * returned `look(moment)` compares the moment's mark with it and calls
 * `onChange(change, previous, current)` when they differ. The new mark is
 * remembered first, so a failing redraw is not repeated every second.
 */
export function createTimeWatch(onChange, start = now()) {
  let last = timeMark(start);
  return function look(moment = now()) {
    const previous = last;
    last = timeMark(moment);
    const change = timeChange(previous, last);
    if (change) onChange(change, previous, last);
  };
}

/**
 * @param {'day' | 'minute'} change
 * @param {{ day: string, minute: string }} previous
 */
function showTimeChange(change, previous) {
  // The log form proposes the new date, a form value rather than a view.
  if (change === 'day') followReadDate(previous.day);
  timeChanged(change);
}

/** @type {ReturnType<typeof setInterval> | null} */
let watchTimer = null;

/** Start-up step: looks at the clock every second for the life of the page
 *  (started once). */
export function startTimeFlow() {
  if (watchTimer !== null) return;
  const look = createTimeWatch(showTimeChange);
  watchTimer = setInterval(() => look(), 1000);
}
