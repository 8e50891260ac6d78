// Alarms: which of them are due today, and the today tab's reminder card
// ("⏰ 今日提醒"). The card shows the minute it is drawn in and is drawn again
// at every new minute while it is on screen; the reminders themselves go off
// through reminders.js, which uses the same due test.
import { now } from './clock.js';
import { nowHHMM, parseClock } from './calendar.js';
import { html, raw, setMarkup } from './html.js';
import { state, isPlainObject } from './store.js';

/** Text of a record field: strings as they are, numbers written out, anything
 *  else (missing, null, objects from a damaged file) as the empty text. */
export function fieldText(value) {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

/**
 * Whether an alarm goes off on the day of `moment` (now by default).
 * A switched-off alarm never does; "once" is due whenever it is tested (it is
 * switched off after it has gone off); "weekday" is Monday to Friday, "weekend"
 * Saturday and Sunday; every other repeat text counts as daily.
 */
export function isAlarmDueToday(alarm, moment = now()) {
  if (!isPlainObject(alarm) || alarm.enabled === false) return false;
  const repeat = alarm.repeat;
  if (repeat === 'once') return true;
  const wd = moment.getDay();
  if (repeat === 'weekday') return wd >= 1 && wd <= 5;
  if (repeat === 'weekend') return wd === 0 || wd === 6;
  return true;
}

/**
 * The alarms due on the day of `moment`, sorted by their time text. The sort
 * compares plain text (two-digit hh:mm sorts in time order) and is stable, so
 * alarms with equal times keep their saved order.
 */
export function dueAlarmsSorted(alarms, moment = now()) {
  if (!Array.isArray(alarms)) return [];
  return alarms
    .filter((alarm) => isAlarmDueToday(alarm, moment))
    .map((alarm, order) => ({ alarm, order, time: fieldText(alarm.time) }))
    .sort((a, b) => (a.time < b.time ? -1 : a.time > b.time ? 1 : a.order - b.order))
    .map((entry) => entry.alarm);
}

/** 'passed', 'now' or 'later': an alarm's time text against the current hh:mm.
 *  Texts are compared as text, so an empty time is always passed. */
export function alarmState(time, nowText) {
  const t = fieldText(time);
  if (t < nowText) return 'passed';
  if (t === nowText) return 'now';
  return 'later';
}

/**
 * Whole minutes from the current hh:mm to an alarm's time, seconds ignored.
 * null when the time cannot be read as a clock time, or when it only sorts
 * later as text (a hand-typed "7:30" sorts after "20:00"), since a count of
 * zero or less would tell the child nothing true.
 */
export function minutesUntil(time, nowText) {
  const target = parseClock(fieldText(time));
  const current = parseClock(nowText);
  if (target === undefined || current === undefined) return null;
  const diff = target - current;
  return diff >= 1 ? diff : null;
}

/**
 * Everything the reminder card shows, as plain data: the due alarms in order
 * with their states, the first later alarm with its minute count (or null),
 * and the count for the tag (passed alarms included).
 */
export function todayReminderList(alarms, moment = now()) {
  const nowText = nowHHMM(moment);
  const rows = dueAlarmsSorted(alarms, moment).map((alarm) => ({
    time: fieldText(alarm.time),
    content: fieldText(alarm.content),
    state: alarmState(alarm.time, nowText),
  }));
  const upcoming = rows.find((row) => row.state === 'later');
  const next = upcoming ? { content: upcoming.content, minutes: minutesUntil(upcoming.time, nowText) } : null;
  return { rows, next, count: rows.length };
}

// A tick drawn in the current text colour, so it follows every theme.
const DONE_ICON = raw(
  '<svg class="a-done-ic" width="14" height="14" viewBox="0 0 16 16" role="img" aria-label="已过">' +
    '<path d="M3 8.5l3.2 3.2L13 4.8" fill="none" stroke="currentColor" stroke-width="2.2" ' +
    'stroke-linecap="round" stroke-linejoin="round"/></svg>',
);

function stateMarkup(rowState) {
  if (rowState === 'passed') return DONE_ICON;
  if (rowState === 'now') return '现在';
  return '';
}

/** Draws today's reminder card from the saved alarms; unchanged rows are kept. */
export function renderTodayReminders() {
  const box = document.getElementById('todayAlarms');
  if (!box) return;
  const tag = document.getElementById('todayAlarmTag');
  const { rows, next, count } = todayReminderList(state.alarms);
  if (tag) tag.textContent = `${count} 项`;
  if (count === 0) {
    setMarkup(box, html`<div class="alarm-empty">今天没有启用的提醒</div>`);
    return;
  }
  const items = rows.map(
    (row) => html`<div class="alarm-item${row.state === 'later' ? '' : ' ' + row.state}">
      <span class="a-time">${row.time}</span>
      <span class="a-content">${row.content}</span>
      <span class="a-state">${stateMarkup(row.state)}</span>
    </div>`,
  );
  // A count that cannot be worked out (a time typed in another form) shows "?".
  const nextLine = next
    ? html`<div class="alarm-next">🔔 距离下一次提醒：<span class="next-hl">${next.content}</span><span class="next-in"> 还有 ${next.minutes ?? '?'} 分钟</span></div>`
    : '';
  setMarkup(box, html`${items}${nextLine}`);
}
