// Daily task check-in: the first card of the check tab. Ticks are always
// recorded against the calendar day of the click; a day's map keeps every
// entry once made (unticking stores false), and only "重置今日" removes a
// day map, today's and no other.
import { state, persist, isPlainObject } from './store.js';
import { now } from './clock.js';
import { dateKeyOf, todayKey, weekdayName } from './calendar.js';
import { html, markup } from './html.js';
import { renderWeekProgress, taskRows, taskIdOf, dayMapOf, isTaskDone } from './week-progress.js';

function taskRow(task, todayMap) {
  const id = taskIdOf(task);
  const done = isTaskDone(todayMap, id);
  const emoji = String(task.emoji ?? '') || '✅';
  // The row is a label, so a tap anywhere on it ticks the box; the click then
  // reaches the document listener with the checkbox as its target.
  return html`<label class="task${done ? ' done' : ''}"><input type="checkbox" data-task="${id}"${done ? html` checked` : ''}><span class="task-emoji">${emoji}</span><span class="task-text"><span class="task-name">${String(task.name ?? '')}</span><span class="task-target">目标：${String(task.target ?? '')}</span></span></label>`;
}

/** Draws the card for today, then the weekly figures and today's count. */
export function renderCheckIn() {
  const moment = now();
  const today = dateKeyOf(moment);
  const tag = document.getElementById('checkDateTag');
  if (tag) tag.textContent = `${today} ${weekdayName(moment)}`;
  const list = document.getElementById('taskList');
  if (list) {
    const todayMap = dayMapOf(state.taskCheck, today);
    list.innerHTML = markup(taskRows(state.tasks).map((task) => taskRow(task, todayMap)));
  }
  renderWeekProgress();
  renderTodayCount();
}

/** Writes today's ticked count and the number of tasks into the counter line. */
export function renderTodayCount() {
  const rows = taskRows(state.tasks);
  const todayMap = dayMapOf(state.taskCheck, todayKey());
  const done = rows.filter((task) => isTaskDone(todayMap, taskIdOf(task))).length;
  const count = document.getElementById('todayCount');
  if (count) count.textContent = String(done);
  const total = document.getElementById('todayTotal');
  if (total) total.textContent = String(rows.length);
}

/**
 * Records a tick or untick from a task checkbox. The date is taken now, not
 * from the last render, so a tick in the moment between midnight and the
 * card's redraw for the new day still lands on the new day. Only the row's
 * class changes.
 */
export function toggleTaskCheck(checkbox) {
  const today = todayKey();
  if (!isPlainObject(state.taskCheck)) state.taskCheck = {};
  if (!dayMapOf(state.taskCheck, today)) state.taskCheck[today] = {};
  const ticked = checkbox.checked === true;
  state.taskCheck[today][checkbox.getAttribute('data-task')] = ticked;
  persist('taskCheck');
  checkbox.closest('.task')?.classList.toggle('done', ticked);
  renderWeekProgress();
  renderTodayCount();
}

/** Wipes today's ticks, without asking; other days stay as they are. */
export function resetToday() {
  const today = todayKey();
  // Nothing is written when today has no map, so storage stays as it was.
  if (isPlainObject(state.taskCheck) && Object.hasOwn(state.taskCheck, today)) {
    delete state.taskCheck[today];
    persist('taskCheck');
  }
  renderCheckIn();
}

/** One click listener on the document for every task checkbox, and the reset button. */
export function bindCheckIn() {
  document.addEventListener('click', (event) => {
    const target = event.target;
    if (target instanceof Element && target.hasAttribute('data-task')) toggleTaskCheck(target);
  });
  document.getElementById('resetTodayBtn')?.addEventListener('click', resetToday);
}
