// The today tab's routine and task cards: today's routine with a reminder
// button on each row, and the task quick view. The 🔔 button is the one place
// where the user creates an alarm from here.
import { isDayTypeToday } from '../lib/calendar.js';
import { now } from '../lib/clock.js';
import { html, setMarkup } from '../lib/html.js';
import { showToast } from '../lib/toast.js';
import { state, update } from '../store/store.js';
import { categoryColor } from '../rules/themes.js';
import { rowAlarmTest, toggleRoutineAlarm } from '../rules/alarms.js';
import { asRecord, fieldText } from '../rules/fields.js';
import { listInView } from './row-window.js';

const FALLBACK_COLOR = '#94a3b8';
const HEX_COLOR = /^#[0-9a-f]{6}$/i;

/**
 * A category's colour as six-digit hex; grey for an empty or unknown one.
 * @param {unknown} type
 */
export function rowColor(type) {
  const color = categoryColor(fieldText(type));
  return typeof color === 'string' && HEX_COLOR.test(color) ? color : FALLBACK_COLOR;
}

/**
 * Adds or removes the reminder of the routine row at `idx` (an index into the
 * whole saved routine), in the saved alarms and the settings draft alike.
 * Returns 'added', 'removed', or null when the row is missing or has no time.
 * @param {number} idx
 */
export function toggleRowAlarm(idx) {
  return update(['alarms'], (records, draft) => toggleRoutineAlarm(records, draft, idx)).result;
}

/**
 * @param {unknown} row
 * @param {number} idx
 * @param {boolean} added
 */
function slotMarkup(row, idx, added) {
  const rec = asRecord(row);
  const type = fieldText(rec.type);
  const color = rowColor(type);
  return html`<div class="slot" style="border-left: 4px solid ${color}">
    <span class="time">${fieldText(rec.time)}</span>
    <span class="txt">${fieldText(rec.emoji) || '📌'} ${fieldText(rec.content)}</span>
    <span class="type" style="color: ${color}; background: ${color}22">${type}</span>
    ${
      added
        ? html`<button type="button" class="add-alarm-btn added" data-idx="${idx}" title="已加入今日提醒" aria-label="已加入今日提醒">✓</button>`
        : html`<button type="button" class="add-alarm-btn" data-idx="${idx}" title="加入今日提醒" aria-label="加入今日提醒">🔔</button>`
    }
  </div>`;
}

/** @param {unknown} task */
function taskMarkup(task) {
  const rec = asRecord(task);
  return html`<div class="task">
    <span class="emoji">${fieldText(rec.emoji) || '✅'}</span>
    <span class="info"><span class="name">${fieldText(rec.name)}</span><span class="target">目标：${fieldText(rec.target)}</span></span>
  </div>`;
}

/** Today's routine rows: the saved rows whose day type applies today, with
 *  each one's index in the whole routine. */
function todaysRoutine() {
  const schedule = Array.isArray(state.schedule) ? state.schedule : [];
  const moment = now();
  /** @type {{ row: unknown, idx: number }[]} */
  const rows = [];
  schedule.forEach((row, idx) => {
    if (isDayTypeToday(asRecord(row).day, moment)) rows.push({ row, idx });
  });
  return rows;
}

/** The number of today's routine rows, and the markup of the one at each position. */
function routineRows() {
  const rows = todaysRoutine();
  const hasAlarm = rowAlarmTest(state.alarms);
  return {
    count: rows.length,
    rowAt: (/** @type {number} */ position) => slotMarkup(rows[position].row, rows[position].idx, hasAlarm(rows[position].row)),
  };
}

// Today's routine, each row with its reminder button: a long one only near
// the view. Unchanged rows are kept.
const routine = listInView('todaySchedule', 'today', routineRows);

/** @param {number} count */
function showRoutineCount(count) {
  const progressTag = document.getElementById('todayProgressTag');
  if (progressTag) progressTag.textContent = `${count} 项`;
}

/** After a change: today's routine where the user is. */
export function renderTodayRoutine() {
  showRoutineCount(routine.render().count);
}

/** The tab opens, at its top. */
export function showTodayRoutine() {
  showRoutineCount(routine.show().count);
}

/** The task quick view. */
export function renderTodayTasks() {
  const tasks = Array.isArray(state.tasks) ? state.tasks : [];
  const taskBox = document.getElementById('todayTasks');
  if (taskBox) setMarkup(taskBox, tasks.map(taskMarkup), { perItem: true });
  const taskTag = document.getElementById('todayTaskTag');
  if (taskTag) taskTag.textContent = `${tasks.length} 项`;
}

/** A routine row's 🔔/✓ button adds or removes its reminder; a long routine
 *  follows the view. */
export function bindToday() {
  routine.follow();
  document.getElementById('todaySchedule')?.addEventListener('click', (event) => {
    const button = event.target instanceof Element ? event.target.closest('.add-alarm-btn') : null;
    if (!(button instanceof HTMLElement)) return;
    const result = toggleRowAlarm(Number(button.dataset.idx));
    if (result) showToast(result === 'added' ? '已加入今日提醒' : '已移除该提醒');
  });
}
