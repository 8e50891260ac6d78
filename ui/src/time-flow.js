// Time as an input of the page. A one-second watch notices when the minute or
// the calendar day has changed and redraws what reads them: at a new minute
// today's reminder card, at a new day the header and the tab on screen. Each
// tick compares its day and minute with the previous tick's rather than
// counting ticks, so a computer waking from sleep or a clock set forward or
// back is caught at the next tick. A hidden tab is left alone, since showing a
// tab draws it afresh, and the settings editor is never redrawn on a timer:
// its rows may hold the user's typing.
import { now } from './clock.js';
import { dateKeyOf, nowHHMM } from './calendar.js';
import { renderDateBadge, renderSubtitle } from './header.js';
import { renderToday } from './today.js';
import { renderTodayReminders } from './alarms.js';
import { renderCheckIn } from './checkin.js';
import { followReadDate } from './reading-log.js';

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

function activePanel() {
  return document.querySelector('.tab-panel.active');
}

// A focused element is known again after a redraw by its tag and its data-*
// marks (a task checkbox by data-task, a milestone button by data-milestone).
function dataMarks(element) {
  return [...element.attributes]
    .filter((attribute) => attribute.name.startsWith('data-'))
    .map((attribute) => `${attribute.name}=${attribute.value}`)
    .join('\n');
}

/**
 * Runs a redraw of a panel without moving the user: focus on an element that
 * the redraw replaced moves to its replacement when there is one, without
 * scrolling to it. The scroll position needs no help: the lists are replaced
 * in one go, and the browser keeps what is on screen in place.
 */
function redrawInPlace(panel, redraw) {
  const focused = document.activeElement;
  const marks = focused instanceof HTMLElement && panel.contains(focused) ? dataMarks(focused) : '';
  redraw();
  if (marks !== '' && !focused.isConnected) {
    const replacement = [...panel.getElementsByTagName(focused.tagName)].find((el) => dataMarks(el) === marks);
    replacement?.focus({ preventScroll: true });
  }
}

// The tabs whose view reads today's date; the timer tab has no date and the
// reading tab's only date is the form's proposal, handled apart.
const NEW_DAY_REDRAWS = new Map([
  ['tab-today', renderToday],
  ['tab-check', renderCheckIn],
]);

function showTimeChange(change, previous) {
  const panel = activePanel();
  if (change === 'day') {
    renderDateBadge();
    renderSubtitle();
    followReadDate(previous.day);
    const redraw = panel && NEW_DAY_REDRAWS.get(panel.id);
    if (redraw) redrawInPlace(panel, redraw);
  } else if (panel && panel.id === 'tab-today') {
    redrawInPlace(panel, renderTodayReminders);
  }
}

let watchTimer = null;

/** Start-up step: looks at the clock every second for the life of the page
 *  (started once). */
export function startTimeFlow() {
  if (watchTimer !== null) return;
  const look = createTimeWatch(showTimeChange);
  watchTimer = setInterval(() => look(), 1000);
}
