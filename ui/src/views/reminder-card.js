// The today tab's reminder card ("⏰ 今日提醒"): today's due alarms with their
// state against the current minute, and the next one with its minute count.
// It shows the minute it is drawn in and is drawn again at every new minute
// while it is on screen. In the desktop host, reminders that the computer
// slept through or that came while 晴川历 was not running are marked 错过.
import { html, raw } from '../lib/html.js';
import { now } from '../lib/clock.js';
import { dateKeyOf } from '../lib/calendar.js';
import { missedReminders, state } from '../store/store.js';
import { todayReminderList } from '../rules/alarms.js';
import { missedTest } from '../rules/host-reminders.js';
import { listInView } from './row-window.js';

// A tick drawn in the current text colour, so it follows every theme.
const DONE_ICON = raw(
  '<svg class="a-done-ic" width="14" height="14" viewBox="0 0 16 16" role="img" aria-label="已过">' +
    '<path d="M3 8.5l3.2 3.2L13 4.8" fill="none" stroke="currentColor" stroke-width="2.2" ' +
    'stroke-linecap="round" stroke-linejoin="round"/></svg>',
);

const MISSED_MARK = html`<span class="a-missed" title="错过的提醒">错过</span>`;

/** @param {{ state: string, missed: boolean }} row */
function stateMarkup(row) {
  if (row.missed) return MISSED_MARK;
  if (row.state === 'passed') return DONE_ICON;
  if (row.state === 'now') return '现在';
  return '';
}

/** @param {{ time: string, content: string, state: string, missed: boolean }} row */
function reminderRow(row) {
  return html`<div class="alarm-item${row.state === 'later' ? '' : ' ' + row.state}${row.missed ? ' missed' : ''}">
      <span class="a-time">${row.time}</span>
      <span class="a-content">${row.content}</span>
      <span class="a-state">${stateMarkup(row)}</span>
    </div>`;
}

/**
 * The line under the reminders with the next one and its minute count: "?"
 * when the count cannot be worked out (a time typed in another form).
 * @param {{ content: string, minutes: number | null }} next
 */
function nextLine({ content, minutes }) {
  return html`<div class="alarm-next">🔔 距离下一次提醒：<span class="next-hl">${content}</span><span class="next-in"> 还有 ${minutes ?? '?'} 分钟</span></div>`;
}

/** The card's rows: today's due reminders, then the line with the next one;
 *  `reminders`, their count for the tag. */
function reminderRows() {
  const moment = now();
  const { rows, next } = todayReminderList(state.alarms, moment, missedTest(missedReminders(), dateKeyOf(moment)));
  return {
    count: rows.length + (next ? 1 : 0),
    rowAt: (/** @type {number} */ position) => (next && position === rows.length ? nextLine(next) : reminderRow(rows[position])),
    reminders: rows.length,
  };
}

// Years of use can mean hundreds of reminders: a long list only near the
// view. A new minute changes the countdown line and a row or two; the rest
// stay.
const list = listInView('todayAlarms', 'today', reminderRows, html`<div class="alarm-empty">今天没有启用的提醒</div>`);

/** @param {number} count */
function showReminderCount(count) {
  const tag = document.getElementById('todayAlarmTag');
  if (tag) tag.textContent = `${count} 项`;
}

/** Draws today's reminder card from the saved alarms where the user is. */
export function renderTodayReminders() {
  showReminderCount(list.render().reminders);
}

/** The today tab opens, at its top. */
export function showTodayReminders() {
  showReminderCount(list.show().reminders);
}

/** A long reminder list follows the view. */
export function bindTodayReminders() {
  list.follow();
}
