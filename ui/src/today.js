// The today tab: today's routine with a reminder button on each row, the task
// quick view, then this week's milestones and today's reminders. The 🔔 button
// is the one place where the user creates an alarm; nothing else here edits a
// record.
import { isDayTypeToday } from './calendar.js';
import { now } from './clock.js';
import { html, setMarkup } from './html.js';
import { showToast } from './toast.js';
import { state, persist, getDraft, isPlainObject } from './store.js';
import { categoryColor } from './themes.js';
import { renderWeekMilestones } from './milestones.js';
import { renderTodayReminders, fieldText } from './alarms.js';

const FALLBACK_COLOR = '#94a3b8';
const HEX_COLOR = /^#[0-9a-f]{6}$/i;

function asRecord(value) {
  return isPlainObject(value) ? value : {};
}

/** The text of a routine row's time before the first "-", trimmed; a single
 *  time ("21:00") is its own start. */
export function routineStartTime(row) {
  return fieldText(asRecord(row).time).split('-')[0].trim();
}

/** The repeat value a reminder made from a routine row gets: its day type
 *  mapped onto the alarm's weekday/weekend split, daily for anything else. */
export function repeatForDayType(day) {
  if (day === '工作日') return 'weekday';
  if (day === '节假日') return 'weekend';
  return 'daily';
}

/**
 * Index of the first alarm that belongs to a routine row: the same time as the
 * row's start, or the same content (exact text). -1 when there is none. The
 * same rule gives the button its added look and picks the alarm a click
 * removes, so the look always tells what a click will do.
 */
export function findRowAlarm(alarms, row) {
  if (!Array.isArray(alarms)) return -1;
  const start = routineStartTime(row);
  const content = fieldText(asRecord(row).content);
  return alarms.findIndex(
    (alarm) => isPlainObject(alarm) && (fieldText(alarm.time) === start || fieldText(alarm.content) === content),
  );
}

/** A category's colour as six-digit hex; grey for an empty or unknown one. */
export function rowColor(type) {
  const color = categoryColor(fieldText(type));
  return typeof color === 'string' && HEX_COLOR.test(color) ? color : FALLBACK_COLOR;
}

/**
 * Adds or removes the reminder of the routine row at `idx` (an index into the
 * whole saved routine) in the saved alarms and, when one exists, in the
 * settings draft, so a later "保存设置" neither loses nor revives it.
 * Returns 'added', 'removed', or null when the row is missing or has no time.
 */
export function toggleRowAlarm(idx) {
  if (!Array.isArray(state.schedule) || !Number.isInteger(idx) || idx < 0) return null;
  const row = asRecord(state.schedule[idx]);
  const start = routineStartTime(row);
  if (!fieldText(row.time) || !start) return null;
  const draft = getDraft();
  const draftAlarms = draft && Array.isArray(draft.alarms) ? draft.alarms : null;

  const found = findRowAlarm(state.alarms, row);
  if (found >= 0) {
    state.alarms.splice(found, 1);
    if (draftAlarms) {
      const inDraft = findRowAlarm(draftAlarms, row);
      if (inDraft >= 0) draftAlarms.splice(inDraft, 1);
    }
    persist('alarms');
    return 'removed';
  }

  const alarm = { time: start, content: fieldText(row.content), enabled: true, repeat: repeatForDayType(row.day) };
  if (!Array.isArray(state.alarms)) state.alarms = [];
  state.alarms.push(alarm);
  persist('alarms');
  if (draftAlarms) draftAlarms.push({ ...alarm });
  return 'added';
}

/**
 * A test for "does this routine row have an alarm" that answers exactly as
 * `findRowAlarm(alarms, row) >= 0`, but looks the alarms up once for all rows:
 * hundreds of rows each searching hundreds of alarms cost a frame's time.
 */
export function rowAlarmTest(alarms) {
  const times = new Set();
  const contents = new Set();
  for (const alarm of Array.isArray(alarms) ? alarms : []) {
    if (!isPlainObject(alarm)) continue;
    times.add(fieldText(alarm.time));
    contents.add(fieldText(alarm.content));
  }
  return (row) => times.has(routineStartTime(row)) || contents.has(fieldText(asRecord(row).content));
}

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

function taskMarkup(task) {
  const rec = asRecord(task);
  return html`<div class="task">
    <span class="emoji">${fieldText(rec.emoji) || '✅'}</span>
    <span class="info"><span class="name">${fieldText(rec.name)}</span><span class="target">目标：${fieldText(rec.target)}</span></span>
  </div>`;
}

/** Draws the whole today tab from the saved records. Lists whose markup is
 *  the same as at the previous render keep their rows. */
export function renderToday() {
  const schedule = Array.isArray(state.schedule) ? state.schedule : [];
  const tasks = Array.isArray(state.tasks) ? state.tasks : [];

  const scheduleBox = document.getElementById('todaySchedule');
  const hasAlarm = rowAlarmTest(state.alarms);
  const moment = now();
  const slots = [];
  schedule.forEach((row, idx) => {
    if (isDayTypeToday(asRecord(row).day, moment)) slots.push(slotMarkup(row, idx, hasAlarm(row)));
  });
  if (scheduleBox) setMarkup(scheduleBox, slots);
  const progressTag = document.getElementById('todayProgressTag');
  if (progressTag) progressTag.textContent = `${slots.length} 项`;

  const taskBox = document.getElementById('todayTasks');
  if (taskBox) setMarkup(taskBox, tasks.map(taskMarkup));
  const taskTag = document.getElementById('todayTaskTag');
  if (taskTag) taskTag.textContent = `${tasks.length} 项`;

  renderWeekMilestones();
  renderTodayReminders();
}

/** Click on a routine row's 🔔/✓ button: add or remove its reminder. */
export function toggleRoutineReminder(event) {
  const target = event.target;
  const button = target && typeof target.closest === 'function' ? target.closest('.add-alarm-btn') : null;
  if (!button) return;
  const idx = Number(button.dataset.idx);
  const result = toggleRowAlarm(idx);
  if (!result) return;
  renderTodayReminders();
  renderToday();
  showToast(result === 'added' ? '已加入今日提醒' : '已移除该提醒');
}

export function bindToday() {
  document.addEventListener('click', toggleRoutineReminder);
}
