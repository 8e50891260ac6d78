// The settings tab: the settings draft's row editors (routine, tasks, alarms,
// milestones, reading plans), the profile card and the save and undo buttons.
// Edits go into the draft only; "💾 保存设置" copies it back into the state and
// storage. Each editor row is tied to its draft entry by the entry's index.
import { html, markup } from './html.js';
import { dateKeyOf } from './calendar.js';
import { now } from './clock.js';
import {
  DRAFT_MEMBERS,
  deepCopy,
  draftOfStore,
  ensureDraft,
  getDraft,
  isPlainObject,
  makeSettingsDraft,
  persist,
  persistAll,
  state,
} from './store.js';
import { CATEGORIES, categoryColor, renderCategorySummary } from './themes.js';
import { renderCategoryBadges, renderDateBadge, renderSubtitle, renderThemeButtons } from './header.js';
import { renderToday } from './today.js';
import { setupUpdateCard } from './update.js';
import { answerHost } from './host.js';
import { openWelcomeGuide } from './guide.js';
import { hideTour, startTour } from './tour.js';
import { closeIconPicker, dayTypeOf, repeatOf } from './pickers.js';

const PROFILE_FIELDS = ['name', 'gender', 'birthday', 'stage', 'startDate'];
const LIST_MEMBERS = ['schedule', 'tasks', 'alarms', 'shortTermMilestones', 'readingPlans'];
// The order in which "保存设置" writes the records.
const SAVE_ORDER = ['schedule', 'tasks', 'alarms', 'readingPlans', 'shortTermMilestones', 'profile'];

const READING_MODES = [
  { value: 'pages', label: '页' },
  { value: 'chapters', label: '章回' },
  { value: 'time', label: '分钟' },
];

const LABEL_MS = 1500;
const SAVED = '✅ 已保存';
const NOT_SAVED = '⚠️ 未能保存';
const UNDO_QUESTION = '确定撤销本次未保存的修改吗？修改会恢复到上次保存的状态（打卡/阅读记录不受影响）。';

// ---------- rules ----------

/**
 * The leading whole number of a text read in base 10, or 0 when the text does
 * not begin with one: "30页" → 30, "3.7" → 3, "-200" → -200, "三十" and "" → 0.
 */
export function leadingWholeNumber(text) {
  const n = Number.parseInt(String(text ?? ''), 10);
  // parseInt gives -0 for "-0" and Infinity for a few hundred digits; neither
  // is a whole number JSON can keep.
  return Number.isFinite(n) && n !== 0 ? n : 0;
}

/**
 * The order in which the alarm editor shows a list of alarms: indices sorted by
 * the alarm's time text (compared as text, so an empty time comes first), alarms
 * with equal times in list order. The list itself is never re-ordered.
 */
export function alarmDisplayOrder(alarms) {
  const list = Array.isArray(alarms) ? alarms : [];
  const timeOf = (i) => text(isPlainObject(list[i]) ? list[i].time : '');
  return list
    .map((_, i) => i)
    .sort((a, b) => {
      const ta = timeOf(a);
      const tb = timeOf(b);
      return ta < tb ? -1 : ta > tb ? 1 : a - b;
    });
}

/** A new routine row: no time, no content, the pin icon, no category, every day. */
export function newScheduleRow() {
  return { time: '', content: '', emoji: '📌', type: '', day: '每天' };
}

/** A new task. Its id ("t" + milliseconds) keys its check-in marks for good. */
export function newTask(moment = now()) {
  return { id: 't' + moment.getTime(), name: '', target: '', emoji: '✅' };
}

export function newMilestone(moment = now()) {
  return { date: dateKeyOf(moment), name: '新里程碑' };
}

/** A new reading plan. Its id ("book" + milliseconds) keys its log entries for
 *  good; `daily` and `total` arrive with the next read of the form. */
export function newReadingPlan(moment = now()) {
  return { id: 'book' + moment.getTime(), name: '', mode: 'pages', startDate: dateKeyOf(moment) };
}

// Records may come from damaged storage or an imported file: a field can hold
// a number, a list or nothing at all.
function text(value) {
  if (value === null || value === undefined) return '';
  return typeof value === 'object' ? '' : String(value);
}

function amountText(value) {
  return value === 0 || value === '' || value === null || value === undefined || typeof value === 'object'
    ? ''
    : String(value);
}

// ---------- the draft as the editors see it ----------

/** The draft with an object profile and a list in every list member, so that
 *  a draft made from damaged or imported records can be edited. */
function editorDraft() {
  const draft = ensureDraft();
  if (!isPlainObject(draft.profile)) draft.profile = {};
  for (const name of LIST_MEMBERS) if (!Array.isArray(draft[name])) draft[name] = [];
  return draft;
}

function indexIn(list, value) {
  const i = Number(value);
  return Number.isInteger(i) && i >= 0 && i < list.length && String(value).trim() !== '' ? i : -1;
}

/** The entry at `i` ready to be written into; a damaged entry (not an object)
 *  becomes an empty one first. Null when the index names no entry. */
export function writableEntry(list, i) {
  if (!Array.isArray(list) || !Number.isInteger(i) || i < 0 || i >= list.length) return null;
  if (!isPlainObject(list[i])) list[i] = {};
  return list[i];
}

function entryOf(list, i) {
  return isPlainObject(list[i]) ? list[i] : {};
}

// ---------- views ----------

function scheduleRowView(row, i) {
  const day = dayTypeOf(row.day);
  return html`<div class="set-row sched-row" data-idx="${i}">
    <button type="button" class="drag" title="按住 ☰ 拖动排序" aria-label="拖动排序（可按 ↑ ↓ 键移动）">☰</button>
    <button type="button" class="icon-pick" data-idx="${i}" title="鼠标移到这里选图标" aria-label="图标：${text(row.emoji) || '📌'}" aria-haspopup="dialog" aria-expanded="false">${text(row.emoji) || '📌'}</button>
    <button type="button" class="day-pick-btn" data-idx="${i}" title="${day.label}" aria-label="日期类型：${day.label}" aria-haspopup="dialog" aria-expanded="false">${day.icon}</button>
    <input type="text" class="s-time" data-sfield="time" data-idx="${i}" placeholder="时间" aria-label="时间" value="${text(row.time)}" autocomplete="off">
    <input type="text" class="s-content" data-sfield="content" data-idx="${i}" placeholder="内容" aria-label="内容" value="${text(row.content)}">
    <div class="cat-pick">${CATEGORIES.map((c) => categoryButton(c.id, row.type === c.id, i))}</div>
    <button type="button" class="del" data-del="sched" data-idx="${i}" title="删除" aria-label="删除">✕</button>
  </div>`;
}

function categoryButton(id, on, i) {
  const color = categoryColor(id);
  return on
    ? html`<button type="button" class="cat-pick-btn on" data-cat="${id}" data-idx="${i}" aria-pressed="true" style="background:${color};border-color:${color}">${id}</button>`
    : html`<button type="button" class="cat-pick-btn" data-cat="${id}" data-idx="${i}" aria-pressed="false" style="--cat:${color}">${id}</button>`;
}

function taskRowView(task, i) {
  return html`<div class="set-row task-row">
    <input type="text" data-tfield="name" data-idx="${i}" placeholder="任务名" aria-label="任务名" value="${text(task.name)}">
    <input type="text" data-tfield="target" data-idx="${i}" placeholder="目标，如 1页" aria-label="目标" value="${text(task.target)}">
    <button type="button" class="del" data-del="task" data-idx="${i}" title="删除" aria-label="删除">✕</button>
  </div>`;
}

function alarmRowView(alarm, i) {
  const repeat = repeatOf(alarm.repeat);
  return html`<div class="set-row alarm-row" data-idx="${i}">
    <label class="alarm-on" title="启用"><input type="checkbox" data-afield="enabled" data-idx="${i}" aria-label="启用"${alarm.enabled === false ? '' : html` checked`}></label>
    <input type="text" class="alarm-content" data-afield="content" data-idx="${i}" placeholder="提醒内容" aria-label="提醒内容" value="${text(alarm.content)}">
    <input type="text" class="alarm-time" data-afield="time" data-idx="${i}" placeholder="时间" aria-label="时间" value="${text(alarm.time)}" readonly>
    <button type="button" class="alarm-repeat-btn" data-idx="${i}" title="${repeat.label}" aria-label="重复：${repeat.label}" aria-haspopup="dialog" aria-expanded="false">${repeat.icon}</button>
    <button type="button" class="del" data-del="alarm" data-idx="${i}" title="删除" aria-label="删除">✕</button>
  </div>`;
}

function milestoneRowView(milestone, i) {
  return html`<div class="set-row milestone-row">
    <input type="date" data-mfield="date" data-idx="${i}" aria-label="日期" value="${text(milestone.date)}">
    <input type="text" data-mfield="name" data-idx="${i}" placeholder="目标名称" aria-label="目标名称" value="${text(milestone.name)}">
    <button type="button" class="del" data-del="milestone" data-idx="${i}" title="删除" aria-label="删除">✕</button>
  </div>`;
}

function readingPlanRowView(plan, i) {
  const mode = READING_MODES.some((m) => m.value === plan.mode) ? plan.mode : READING_MODES[0].value;
  return html`<div class="rp-row" data-idx="${i}">
    <input type="text" class="rp-name" data-rfield="name" data-idx="${i}" placeholder="书名" aria-label="书名" value="${text(plan.name)}">
    <select class="rp-mode" data-rfield="mode" data-idx="${i}" aria-label="计量">${READING_MODES.map((m) =>
      m.value === mode
        ? html`<option value="${m.value}" selected>${m.label}</option>`
        : html`<option value="${m.value}">${m.label}</option>`,
    )}</select>
    <input type="text" class="rp-num" data-rfield="daily" data-idx="${i}" inputmode="numeric" placeholder="日量（如：30）" aria-label="日量" value="${amountText(plan.daily)}">
    <input type="text" class="rp-num" data-rfield="total" data-idx="${i}" inputmode="numeric" placeholder="总量（如：300）" aria-label="总量" value="${amountText(plan.total)}">
    <span class="rp-date-label">🚩 起始日</span>
    <input type="date" class="rp-date" data-rfield="startDate" data-idx="${i}" aria-label="起始日" value="${text(plan.startDate)}">
    <button type="button" class="del" data-del="readingplan" data-idx="${i}" title="删除" aria-label="删除">✕</button>
  </div>`;
}

function fill(id, rows) {
  const box = document.getElementById(id);
  if (box) box.innerHTML = markup(rows);
}

// Unsaved typing in a profile field is replaced by the draft's value at every
// render; a field the draft's profile does not have keeps what it holds.
function fillProfileFields(profile) {
  for (const field of document.querySelectorAll('[data-pf]')) {
    const name = field.dataset.pf;
    if (!Object.prototype.hasOwnProperty.call(profile, name)) continue;
    field.value = text(profile[name]);
  }
}

// The draft exactly as the last render drew it (JSON). Hundreds of editable
// rows take many frames to build, and coming back to the tab usually finds the
// draft as it was drawn. Any change since, by an edit here or by the today tab,
// a reminder, a finished book or an import, makes it differ.
let drawnDraft = null;

/**
 * Shows the tab: the editors are rebuilt from the draft unless the draft is
 * still exactly the one the last render drew, so the rows already show it.
 * The profile fields, the pickers and the update card are handled as at every
 * render.
 */
export function showSettings() {
  const draft = editorDraft();
  if (drawnDraft === null || drawnDraft !== JSON.stringify(draft)) {
    renderSettings();
    return;
  }
  closeIconPicker();
  fillProfileFields(draft.profile);
  setupUpdateCard();
}

/** Rebuilds every editor of the settings tab from the draft (made first when
 *  there is none), then sets up the software-update card. */
export function renderSettings() {
  closeIconPicker();
  const draft = editorDraft();
  fillProfileFields(draft.profile);

  fill('setSchedule', draft.schedule.map((row, i) => scheduleRowView(entryOf(draft.schedule, i), i)));
  const summary = document.getElementById('scheduleProp');
  if (summary) summary.innerHTML = markup(renderCategorySummary(draft.schedule));

  fill('setTasks', draft.tasks.map((task, i) => taskRowView(entryOf(draft.tasks, i), i)));
  fill('setAlarms', alarmDisplayOrder(draft.alarms).map((i) => alarmRowView(entryOf(draft.alarms, i), i)));
  fill('setMilestones', draft.shortTermMilestones.map((m, i) => milestoneRowView(entryOf(draft.shortTermMilestones, i), i)));
  fill('setReadingPlans', draft.readingPlans.map((p, i) => readingPlanRowView(entryOf(draft.readingPlans, i), i)));
  drawnDraft = JSON.stringify(draft);

  setupUpdateCard();
}

// ---------- gathering and committing ----------

function rowsOf(containerId, selector) {
  const box = document.getElementById(containerId);
  return box ? [...box.querySelectorAll(selector)] : [];
}

function readPlanField(plan, field, value) {
  plan[field] = field === 'daily' || field === 'total' ? leadingWholeNumber(value) : value;
}

/** Copies the routine, alarm and reading-plan rows' current text into the
 *  draft, or into `draft` when a copy of it is given. Task and milestone fields
 *  are not gathered: they commit on change. */
export function collectSettingsForm(draft = editorDraft()) {
  for (const row of rowsOf('setSchedule', '.sched-row')) {
    const entry = writableEntry(draft.schedule, indexIn(draft.schedule, row.dataset.idx));
    if (!entry) continue;
    for (const field of row.querySelectorAll('[data-sfield]')) entry[field.dataset.sfield] = field.value;
  }

  for (const row of rowsOf('setAlarms', '.alarm-row')) {
    const alarm = writableEntry(draft.alarms, indexIn(draft.alarms, row.dataset.idx));
    if (!alarm) continue;
    const time = row.querySelector('.alarm-time');
    const content = row.querySelector('.alarm-content');
    if (time) alarm.time = time.value;
    if (content) alarm.content = content.value;
  }

  for (const row of rowsOf('setReadingPlans', '.rp-row')) {
    const plan = writableEntry(draft.readingPlans, indexIn(draft.readingPlans, row.dataset.idx));
    if (!plan) continue;
    for (const field of ['name', 'mode', 'daily', 'total', 'startDate']) {
      const input = row.querySelector(`[data-rfield="${field}"]`);
      if (input) readPlanField(plan, field, input.value);
    }
  }
}

function positionAmong(containerId, selector, row) {
  return rowsOf(containerId, selector).indexOf(row);
}

// A field commits when its value changes: a text field when it loses the focus
// after an edit, a date field, a list or a checkbox when a value is chosen.
function commitField(field) {
  const draft = editorDraft();
  const row = field.closest('.set-row, .rp-row');
  if (!row) return;

  if (field.dataset.sfield) {
    const entry = writableEntry(draft.schedule, positionAmong('setSchedule', '.set-row', row));
    if (!entry) return;
    entry[field.dataset.sfield] = field.value;
    renderCategoryBadges();
  } else if (field.dataset.tfield) {
    const task = writableEntry(draft.tasks, positionAmong('setTasks', '.set-row', row));
    if (task) task[field.dataset.tfield] = field.value;
  } else if (field.dataset.afield) {
    const alarm = writableEntry(draft.alarms, indexIn(draft.alarms, row.dataset.idx));
    if (!alarm) return;
    alarm[field.dataset.afield] = field.dataset.afield === 'enabled' ? field.checked : field.value;
  } else if (field.dataset.mfield) {
    collectSettingsForm();
    const milestone = writableEntry(draft.shortTermMilestones, indexIn(draft.shortTermMilestones, field.dataset.idx));
    if (milestone) milestone[field.dataset.mfield] = field.value;
  } else if (field.dataset.rfield) {
    const plan = writableEntry(draft.readingPlans, indexIn(draft.readingPlans, row.dataset.idx));
    if (plan) readPlanField(plan, field.dataset.rfield, field.value);
  }
}

// ---------- row actions ----------

const ADDERS = {
  addScheduleRow: (draft) => draft.schedule.push(newScheduleRow()),
  addTaskRow: (draft) => draft.tasks.push(newTask()),
  addMilestoneRow: (draft) => draft.shortTermMilestones.push(newMilestone()),
  addReadingPlanRow: (draft) => draft.readingPlans.push(newReadingPlan()),
};

function addRow(buttonId) {
  collectSettingsForm();
  ADDERS[buttonId](editorDraft());
  renderSettings();
}

// Each delete removes the entry its row shows: routine and task rows by their
// position, alarm rows by the row's index (they are shown sorted), milestone
// and reading-plan rows by the button's index.
function deleteRow(button) {
  collectSettingsForm();
  const draft = editorDraft();
  const row = button.closest('.set-row, .rp-row');
  let list;
  let i = -1;
  switch (button.dataset.del) {
    case 'sched':
      list = draft.schedule;
      i = positionAmong('setSchedule', '.set-row', row);
      break;
    case 'task':
      list = draft.tasks;
      i = positionAmong('setTasks', '.set-row', row);
      break;
    case 'alarm':
      list = draft.alarms;
      i = row ? indexIn(list, row.dataset.idx) : -1;
      break;
    case 'milestone':
      list = draft.shortTermMilestones;
      i = indexIn(list, button.dataset.idx);
      break;
    case 'readingplan':
      list = draft.readingPlans;
      i = indexIn(list, button.dataset.idx);
      break;
    default:
      return;
  }
  if (i >= 0 && i < list.length) list.splice(i, 1);
  renderSettings();
}

function chooseCategory(button) {
  collectSettingsForm();
  const draft = editorDraft();
  const row = button.closest('.sched-row');
  const entry = row ? writableEntry(draft.schedule, indexIn(draft.schedule, row.dataset.idx)) : null;
  if (entry) entry.type = button.dataset.cat;
  renderSettings();
}

// The three buttons answer by changing their own label for 1500 ms. The resets
// are not cancelled: a second press within that time just puts the same text
// back once more.
function flashLabel(button, label, resting) {
  if (!button) return;
  button.textContent = label;
  setTimeout(() => {
    button.textContent = resting;
  }, LABEL_MS);
}

// What a profile field shows for a value: a date field shows nothing for a
// text that is not a date, a list nothing for a value it does not offer.
function shownValue(field, value) {
  const probe = field.cloneNode(true);
  probe.value = text(value);
  return probe.value;
}

/** Writes into `profile` each profile field that visibly holds something other
 *  than what it shows for the profile's value, that is, an edit not yet saved.
 *  Untouched fields leave the profile as it is, fields it lacks included. */
function collectProfileEdits(profile) {
  for (const name of PROFILE_FIELDS) {
    const field = document.querySelector(`[data-pf="${name}"]`);
    if (field && field.value !== shownValue(field, profile[name])) profile[name] = field.value;
  }
}

function settingsShown() {
  return document.getElementById('tab-settings')?.classList.contains('active') === true;
}

/**
 * True when "💾 保存设置" would change a stored record: the draft, with what
 * the tab's rows and profile fields visibly hold gathered into a copy of it,
 * differs from a draft made from the store now. So a draft never edited, or
 * kept in step by the today tab's reminder button, holds no unsaved edit.
 */
export function hasUnsavedSettingsEdits() {
  if (!getDraft()) return false;
  const pending = deepCopy(editorDraft());
  // Hidden, the rows have committed what they hold, and the profile fields are
  // refilled from the draft when the tab is shown again.
  if (settingsShown()) {
    collectSettingsForm(pending);
    collectProfileEdits(pending.profile);
  }
  const stored = draftOfStore();
  return DRAFT_MEMBERS.some((name) => JSON.stringify(pending[name]) !== JSON.stringify(stored[name]));
}

/** "💾 保存档案": stores the five profile fields, as typed, and nothing else of
 *  the draft. */
export function saveProfile() {
  const draft = editorDraft();
  for (const name of PROFILE_FIELDS) {
    const field = document.querySelector(`[data-pf="${name}"]`);
    if (field) draft.profile[name] = field.value;
  }
  state.profile = deepCopy(draft.profile);
  const ok = persist('profile');
  flashLabel(document.getElementById('saveProfile'), ok ? SAVED : NOT_SAVED, '💾 保存档案');
  renderSubtitle();
  renderDateBadge();
}

/** "💾 保存设置": the six draft members, with the rows and the profile card as
 *  they are shown, become the stored records. Returns whether every write
 *  reached storage. */
export function saveSettings() {
  collectSettingsForm();
  const draft = editorDraft();
  collectProfileEdits(draft.profile);
  for (const name of SAVE_ORDER) state[name] = deepCopy(draft[name]);
  const ok = persistAll(SAVE_ORDER);
  flashLabel(document.getElementById('saveSettings'), ok ? SAVED : NOT_SAVED, '💾 保存设置');
  renderSettings();
  renderToday();
  renderSubtitle();
  renderCategoryBadges();
  renderThemeButtons();
  renderDateBadge();
  return ok;
}

/** "↩️ 撤销本次修改": after confirmation the draft is made afresh from the store. */
export function resetSettings() {
  if (!window.confirm(UNDO_QUESTION)) return;
  makeSettingsDraft();
  renderSettings();
  // The header reads the draft, so it must not go on showing the discarded one.
  renderSubtitle();
  renderCategoryBadges();
  flashLabel(document.getElementById('resetSettings'), '✅ 已撤销', '↩️ 撤销本次修改');
}

// ---------- wiring ----------

const BUTTONS = {
  saveProfile,
  saveSettings,
  resetSettings,
  reGuideBtn: () => openWelcomeGuide(),
  tourBtn: () => {
    hideTour();
    startTour();
  },
};

function onClick(event) {
  const target = event.target instanceof Element ? event.target : null;
  if (!target) return;
  const button = target.closest('button');
  if (!button) return;
  if (button.id in ADDERS) return addRow(button.id);
  if (button.id in BUTTONS) return BUTTONS[button.id]();
  if (button.matches('.del[data-del]') && button.closest('#setSchedule, #setTasks, #setAlarms, #setMilestones, #setReadingPlans')) {
    return deleteRow(button);
  }
  if (button.matches('.cat-pick-btn') && button.closest('#setSchedule')) return chooseCategory(button);
}

function onChange(event) {
  const field = event.target instanceof Element ? event.target : null;
  if (!field || !field.closest('#setSchedule, #setTasks, #setAlarms, #setMilestones, #setReadingPlans')) return;
  if (field.matches('[data-sfield], [data-tfield], [data-afield], [data-mfield], [data-rfield]')) commitField(field);
}

/** The desktop host asks before it closes whether settings edits are unsaved
 *  and, when the user says so, has them saved; it closes only on a true. */
export function answerCloseQuestions() {
  answerHost('settings.unsaved', hasUnsavedSettingsEdits);
  answerHost('settings.save', saveSettings);
}

/** Attaches the settings tab's listeners once, at start-up; renders only ever
 *  replace the rows beneath them. */
export function bindSettings() {
  const panel = document.getElementById('tab-settings');
  if (!panel) return;
  panel.addEventListener('click', onClick);
  panel.addEventListener('change', onChange);
}
