// The check tab's first card: today's tasks with their tick boxes and today's
// count. Ticks are always recorded against the calendar day of the click.
import { now } from '../lib/clock.js';
import { dateKeyOf, todayKey, weekdayName } from '../lib/calendar.js';
import { html, setMarkup } from '../lib/html.js';
import { deepCopy } from '../lib/copy.js';
import { showActionToast } from '../lib/toast.js';
import { state, update } from '../store/store.js';
import { dayMapOf, isTaskDone, resetDay, restoreDay, taskIdOf, taskRows, tickTask, todayCount } from '../rules/checkin.js';
import { fieldText } from '../rules/fields.js';

/**
 * @param {Record<string, any>} task
 * @param {Record<string, any> | null} todayMap
 */
function taskRow(task, todayMap) {
  const id = taskIdOf(task);
  const done = isTaskDone(todayMap, id);
  const emoji = fieldText(task.emoji) || '✅';
  // The row is a label, so a tap anywhere on it ticks the box; the click then
  // reaches the list's listener with the checkbox as its target.
  return html`<label class="task${done ? ' done' : ''}"><input type="checkbox" data-task="${id}"${done ? html` checked` : ''}><span class="task-emoji">${emoji}</span><span class="task-text"><span class="task-name">${fieldText(task.name)}</span><span class="task-target">目标：${fieldText(task.target)}</span></span></label>`;
}

/** Today's date and the task list with today's ticks. */
export function renderCheckIn() {
  const moment = now();
  const today = dateKeyOf(moment);
  const tag = document.getElementById('checkDateTag');
  if (tag) tag.textContent = `${today} ${weekdayName(moment)}`;
  const list = document.getElementById('taskList');
  if (list) {
    const todayMap = dayMapOf(state.taskCheck, today);
    setMarkup(list, taskRows(state.tasks).map((task) => taskRow(task, todayMap)), { perItem: true });
  }
}

/** Writes today's ticked count and the number of tasks into the counter line. */
export function renderTodayCount() {
  const { done, total } = todayCount(state.tasks, state.taskCheck, todayKey());
  const count = document.getElementById('todayCount');
  if (count) count.textContent = String(done);
  const totalBox = document.getElementById('todayTotal');
  if (totalBox) totalBox.textContent = String(total);
}

/**
 * Records a tick or untick from a task checkbox. The date is taken now, not
 * from the last render, so a tick in the moment between midnight and the
 * card's redraw for the new day still lands on the new day.
 * @param {HTMLInputElement} checkbox
 */
export function toggleTaskCheck(checkbox) {
  const id = checkbox.getAttribute('data-task') ?? '';
  update(['taskCheck'], (records) => tickTask(records, todayKey(), id, checkbox.checked === true));
}

const RESET_NOTE = '已重置今日打卡';
const UNDO = '撤销';
const UNDO_MS = 10_000;

/** Wipes today's ticks without asking, then offers "撤销" for ten seconds;
 *  other days stay as they are. */
export function resetToday() {
  const day = todayKey();
  const removed = deepCopy(state.taskCheck?.[day]);
  const { result } = update(['taskCheck'], (records) => resetDay(records, day));
  if (result === null) return;
  showActionToast(RESET_NOTE, { label: UNDO, run: () => update(['taskCheck'], (records) => restoreDay(records, day, removed)) }, UNDO_MS);
}

/** One click listener on the task list for every checkbox, and the reset button. */
export function bindCheckIn() {
  document.getElementById('taskList')?.addEventListener('click', (event) => {
    const target = event.target;
    if (target instanceof HTMLInputElement && target.hasAttribute('data-task')) toggleTaskCheck(target);
  });
  document.getElementById('resetTodayBtn')?.addEventListener('click', resetToday);
}
