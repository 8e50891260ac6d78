// The settings tab: the settings draft's row editors (routine, tasks, alarms,
// milestones, reading plans), the profile card and the save and undo buttons.
// Edits go into the draft only; "💾 保存设置" copies it back into the records.
// Each editor row is tied to its draft entry by the entry's index.
import { html, setMarkup } from '../../lib/html.js';
import { deepCopy } from '../../lib/copy.js';
import { answerHost } from '../../lib/host.js';
import { DRAFT_MEMBERS, draftOfStore, getDraft, remakeDraft, update } from '../../store/store.js';
import { CATEGORIES, categoryColor, strictShares } from '../../rules/themes.js';
import { fieldText } from '../../rules/fields.js';
import {
  alarmDisplayOrder,
  amountText,
  dayTypeOf,
  editableDraft,
  entryOf,
  indexIn,
  newMilestone,
  newReadingPlan,
  newScheduleRow,
  newTask,
  READING_MODES,
  readingModeOf,
  repeatOf,
  writableEntry,
  writePlanField,
} from '../../rules/settings.js';
import {
  PROFILE_FIELDS,
  editDraftRows,
  editShownDraft,
  editorDraft,
  fillProfileFields,
  gatherProfileEdits,
  gatherRows,
  profileField,
  redrawRowsNext,
  rowsDrawn,
  rowsShowDraft,
} from './form.js';
import { closeIconPicker, dragInProgress } from './pickers.js';
import { drawRows, keepingOneRow, rangeFromTop, rangeToFollow, releaseFocusLeaving, shiftRows } from '../row-window.js';
import { whenPartsLaidOut } from '../later-parts.js';

/** @typedef {import('../../store/store.js').Draft} Draft */
/** @typedef {import('../../store/store.js').RecordName} RecordName */

// The order in which "保存设置" writes the records.
/** @type {RecordName[]} */
const SAVE_ORDER = ['schedule', 'tasks', 'alarms', 'readingPlans', 'shortTermMilestones', 'profile'];

const LABEL_MS = 1500;
const SAVED = '✅ 已保存';
const NOT_SAVED = '⚠️ 未能保存';
const UNDO_QUESTION = '确定撤销本次未保存的修改吗？修改会恢复到上次保存的状态（打卡/阅读记录不受影响）。';
const EDITORS = '#setSchedule, #setTasks, #setAlarms, #setMilestones, #setReadingPlans';

// ---------- views ----------

/**
 * @param {string} id
 * @param {boolean} on
 * @param {number} i
 */
function categoryButton(id, on, i) {
  const color = categoryColor(id);
  return on
    ? html`<button type="button" class="cat-pick-btn on" data-cat="${id}" data-idx="${i}" aria-pressed="true" style="background:${color};border-color:${color}">${id}</button>`
    : html`<button type="button" class="cat-pick-btn" data-cat="${id}" data-idx="${i}" aria-pressed="false" style="--cat:${color}">${id}</button>`;
}

/**
 * @param {Record<string, any>} row
 * @param {number} i
 */
function scheduleRowView(row, i) {
  const day = dayTypeOf(row.day);
  const emoji = fieldText(row.emoji) || '📌';
  return html`<div class="set-row sched-row" data-idx="${i}">
    <button type="button" class="drag" title="按住 ☰ 拖动排序" aria-label="拖动排序（可按 ↑ ↓ 键移动）">☰</button>
    <button type="button" class="icon-pick" data-idx="${i}" title="鼠标移到这里选图标" aria-label="图标：${emoji}" aria-haspopup="dialog" aria-expanded="false">${emoji}</button>
    <button type="button" class="day-pick-btn" data-idx="${i}" title="${day.label}" aria-label="日期类型：${day.label}" aria-haspopup="dialog" aria-expanded="false">${day.icon}</button>
    <input type="text" class="s-time" data-sfield="time" data-idx="${i}" placeholder="时间" aria-label="时间" value="${fieldText(row.time)}" autocomplete="off">
    <input type="text" class="s-content" data-sfield="content" data-idx="${i}" placeholder="内容" aria-label="内容" value="${fieldText(row.content)}">
    <div class="cat-pick">${CATEGORIES.map((c) => categoryButton(c.id, row.type === c.id, i))}</div>
    <button type="button" class="del" data-del="sched" data-idx="${i}" title="删除" aria-label="删除">✕</button>
  </div>`;
}

/**
 * @param {Record<string, any>} task
 * @param {number} i
 */
function taskRowView(task, i) {
  return html`<div class="set-row task-row" data-idx="${i}">
    <input type="text" data-tfield="name" data-idx="${i}" placeholder="任务名" aria-label="任务名" value="${fieldText(task.name)}">
    <input type="text" data-tfield="target" data-idx="${i}" placeholder="目标，如 1页" aria-label="目标" value="${fieldText(task.target)}">
    <button type="button" class="del" data-del="task" data-idx="${i}" title="删除" aria-label="删除">✕</button>
  </div>`;
}

/**
 * @param {Record<string, any>} alarm
 * @param {number} i
 */
function alarmRowView(alarm, i) {
  const repeat = repeatOf(alarm.repeat);
  return html`<div class="set-row alarm-row" data-idx="${i}">
    <label class="alarm-on" title="启用"><input type="checkbox" data-afield="enabled" data-idx="${i}" aria-label="启用"${alarm.enabled === false ? '' : html` checked`}></label>
    <input type="text" class="alarm-content" data-afield="content" data-idx="${i}" placeholder="提醒内容" aria-label="提醒内容" value="${fieldText(alarm.content)}">
    <input type="text" class="alarm-time" data-afield="time" data-idx="${i}" placeholder="时间" aria-label="时间" value="${fieldText(alarm.time)}" readonly>
    <button type="button" class="alarm-repeat-btn" data-idx="${i}" title="${repeat.label}" aria-label="重复：${repeat.label}" aria-haspopup="dialog" aria-expanded="false">${repeat.icon}</button>
    <button type="button" class="del" data-del="alarm" data-idx="${i}" title="删除" aria-label="删除">✕</button>
  </div>`;
}

/**
 * @param {Record<string, any>} milestone
 * @param {number} i
 */
function milestoneRowView(milestone, i) {
  return html`<div class="set-row milestone-row">
    <input type="date" data-mfield="date" data-idx="${i}" aria-label="日期" value="${fieldText(milestone.date)}">
    <input type="text" data-mfield="name" data-idx="${i}" placeholder="目标名称" aria-label="目标名称" value="${fieldText(milestone.name)}">
    <button type="button" class="del" data-del="milestone" data-idx="${i}" title="删除" aria-label="删除">✕</button>
  </div>`;
}

/**
 * @param {Record<string, any>} plan
 * @param {number} i
 */
function readingPlanRowView(plan, i) {
  const mode = readingModeOf(plan.mode).value;
  return html`<div class="rp-row" data-idx="${i}">
    <input type="text" class="rp-name" data-rfield="name" data-idx="${i}" placeholder="书名" aria-label="书名" value="${fieldText(plan.name)}">
    <select class="rp-mode" data-rfield="mode" data-idx="${i}" aria-label="计量">${READING_MODES.map((m) =>
      m.value === mode
        ? html`<option value="${m.value}" selected>${m.label}</option>`
        : html`<option value="${m.value}">${m.label}</option>`,
    )}</select>
    <input type="text" class="rp-num" data-rfield="daily" data-idx="${i}" inputmode="numeric" placeholder="日量（如：30）" aria-label="日量" value="${amountText(plan.daily)}">
    <input type="text" class="rp-num" data-rfield="total" data-idx="${i}" inputmode="numeric" placeholder="总量（如：300）" aria-label="总量" value="${amountText(plan.total)}">
    <span class="rp-date-label">🚩 起始日</span>
    <input type="date" class="rp-date" data-rfield="startDate" data-idx="${i}" aria-label="起始日" value="${fieldText(plan.startDate)}">
    <button type="button" class="del" data-del="readingplan" data-idx="${i}" title="删除" aria-label="删除">✕</button>
  </div>`;
}

/**
 * The category bar and legend above the routine editor (strict rule).
 * @param {unknown} rows
 */
export function categorySummary(rows) {
  const shares = strictShares(rows);
  const bar = shares
    .filter((s) => s.percent > 0)
    .map(
      (s) =>
        html`<div class="cat-seg" style="width:${s.percent}%;background:${s.color}" title="${s.category} ${s.percent}%"></div>`,
    );
  const legend = shares.map(
    (s) => html`<span class="cat-chip"><i style="background:${s.color}"></i>${s.category} ${s.percent}%</span>`,
  );
  return html`<div class="cat-summary"><div class="cat-bar">${bar}</div><div class="cat-legend">${legend}</div></div>`;
}

/** @param {unknown[]} list */
const inListOrder = (list) => list.map((_, i) => i);

/**
 * The row editors: the list each shows, its entries' indexes in the order
 * shown, and the row of an entry.
 * @type {{ id: string, order: (draft: Draft) => number[], row: (draft: Draft, i: number) => ReturnType<typeof html> }[]}
 */
const ROW_EDITORS = [
  { id: 'setSchedule', order: (draft) => inListOrder(draft.schedule), row: (draft, i) => scheduleRowView(entryOf(draft.schedule, i), i) },
  { id: 'setTasks', order: (draft) => inListOrder(draft.tasks), row: (draft, i) => taskRowView(entryOf(draft.tasks, i), i) },
  { id: 'setAlarms', order: (draft) => alarmDisplayOrder(draft.alarms), row: (draft, i) => alarmRowView(entryOf(draft.alarms, i), i) },
  {
    id: 'setMilestones',
    order: (draft) => inListOrder(draft.shortTermMilestones),
    row: (draft, i) => milestoneRowView(entryOf(draft.shortTermMilestones, i), i),
  },
  {
    id: 'setReadingPlans',
    order: (draft) => inListOrder(draft.readingPlans),
    row: (draft, i) => readingPlanRowView(entryOf(draft.readingPlans, i), i),
  },
];

/**
 * The markup of the row at each position of an editor.
 * @param {(typeof ROW_EDITORS)[number]} editor
 * @param {Draft} draft
 */
function rowsOfEditor(editor, draft) {
  const order = editor.order(draft);
  return { count: order.length, rowAt: (/** @type {number} */ position) => editor.row(draft, order[position]) };
}

/** Rebuilds every editor of the settings tab from the draft (made first when
 *  there is none) and refills the profile fields. */
export function renderSettings() {
  drawEditors(editorDraft(), settingsShown());
}

/**
 * Ahead of the tab's first showing: the editors are drawn from what a draft
 * made now would hold, without making one, so that showing the tab finds
 * them drawn. Once there is a draft the rows may hold edits; they are left
 * to it.
 */
export function prepareSettings() {
  if (!getDraft()) drawEditors(editableDraft(draftOfStore()), false);
}

/**
 * @param {Draft} draft
 * @param {boolean} nearView whether long lists draw the rows near the view
 *   (the tab is on screen and stays where it is) or from their top
 */
function drawEditors(draft, nearView) {
  closeIconPicker();
  fillProfileFields(draft.profile);
  for (const editor of ROW_EDITORS) {
    const box = document.getElementById(editor.id);
    if (!box) continue;
    const { count, rowAt } = rowsOfEditor(editor, draft);
    drawRows(box, count, rowAt, nearView);
  }
  const summary = document.getElementById('scheduleProp');
  if (summary) setMarkup(summary, categorySummary(draft.schedule));
  rowsDrawn(draft);
}

/**
 * Moves the drawn rows of each long editor to `rangeOf` its list, where that
 * gives a range: rows that stay keep their typing and focus, a row that goes
 * first lets go of the focus, which commits its field.
 * @param {(box: HTMLElement) => import('../row-window.js').Placed | null} rangeOf
 */
function moveEditorRows(rangeOf) {
  const moves = [];
  for (const editor of ROW_EDITORS) {
    const box = document.getElementById(editor.id);
    const range = box ? rangeOf(box) : null;
    if (box && range) moves.push({ editor, box, range });
  }
  if (moves.length === 0) return;
  for (const { box, range } of moves) releaseFocusLeaving(box, range);
  const draft = editorDraft();
  for (const { editor, box, range } of keepingOneRow(moves)) shiftRows(box, range, rowsOfEditor(editor, draft).rowAt);
}

/** The page scrolled or the window changed its size: long editors draw the
 *  rows that came near the view. A dragged row keeps its list as it is. */
function followView() {
  if (settingsShown() && !dragInProgress()) moveEditorRows(rangeToFollow);
}

/** After a change of the draft: the editors are rebuilt unless their rows
 *  already show the draft. */
export function renderSettingsEditors() {
  if (!rowsShowDraft()) renderSettings();
}

/** The tab opens, at its top: the editors as after a change of the draft, the
 *  profile fields refilled from the draft and the icon picker closed in any
 *  case. Long editors measure their rows before the first frame is painted,
 *  so that the page is as tall as all their rows from the start. */
export function showSettings() {
  requestAnimationFrame(followView);
  if (!rowsShowDraft()) {
    drawEditors(editorDraft(), false);
    return;
  }
  closeIconPicker();
  fillProfileFields(editorDraft().profile);
  moveEditorRows(rangeFromTop);
}

// ---------- committing and row actions ----------

/**
 * A field commits when its value changes: a text field when it loses the
 * focus after an edit, a date field, a list or a checkbox when a value is
 * chosen. The rows already show what it wrote.
 * @param {HTMLInputElement} field
 */
function commitField(field) {
  const row = field.closest('.set-row, .rp-row');
  if (!row) return;
  editShownDraft((draft) => {
    const data = field.dataset;
    if (data.sfield) {
      const entry = writableEntry(draft.schedule, indexIn(draft.schedule, /** @type {HTMLElement} */ (row).dataset.idx));
      if (entry) entry[data.sfield] = field.value;
    } else if (data.tfield) {
      const task = writableEntry(draft.tasks, indexIn(draft.tasks, /** @type {HTMLElement} */ (row).dataset.idx));
      if (task) task[data.tfield] = field.value;
    } else if (data.afield) {
      const alarm = writableEntry(draft.alarms, indexIn(draft.alarms, /** @type {HTMLElement} */ (row).dataset.idx));
      if (alarm) alarm[data.afield] = data.afield === 'enabled' ? field.checked : field.value;
    } else if (data.mfield) {
      gatherRows(draft);
      const milestone = writableEntry(draft.shortTermMilestones, indexIn(draft.shortTermMilestones, data.idx));
      if (milestone) milestone[data.mfield] = field.value;
    } else if (data.rfield) {
      const plan = writableEntry(draft.readingPlans, indexIn(draft.readingPlans, /** @type {HTMLElement} */ (row).dataset.idx));
      if (plan) writePlanField(plan, data.rfield, field.value);
    }
  });
}

/** @type {Record<string, (draft: Draft) => void>} */
const ADDERS = {
  addScheduleRow: (draft) => draft.schedule.push(newScheduleRow()),
  addTaskRow: (draft) => draft.tasks.push(newTask()),
  addMilestoneRow: (draft) => draft.shortTermMilestones.push(newMilestone()),
  addReadingPlanRow: (draft) => draft.readingPlans.push(newReadingPlan()),
};

/**
 * Each delete removes the entry its row shows: routine, task and alarm rows by
 * the row's index, milestone and reading-plan rows by the button's index.
 * @param {Draft} draft
 * @param {HTMLElement} button
 */
function deleteRow(draft, button) {
  const row = /** @type {HTMLElement | null} */ (button.closest('.set-row, .rp-row'));
  /** @type {Record<string, [unknown[], number]>} */
  const targets = {
    sched: [draft.schedule, row ? indexIn(draft.schedule, row.dataset.idx) : -1],
    task: [draft.tasks, row ? indexIn(draft.tasks, row.dataset.idx) : -1],
    alarm: [draft.alarms, row ? indexIn(draft.alarms, row.dataset.idx) : -1],
    milestone: [draft.shortTermMilestones, indexIn(draft.shortTermMilestones, button.dataset.idx)],
    readingplan: [draft.readingPlans, indexIn(draft.readingPlans, button.dataset.idx)],
  };
  const target = targets[button.dataset.del ?? ''];
  if (!target) return;
  const [list, i] = target;
  if (i >= 0 && i < list.length) list.splice(i, 1);
}

/**
 * @param {Draft} draft
 * @param {HTMLElement} button
 */
function chooseCategory(draft, button) {
  const row = /** @type {HTMLElement | null} */ (button.closest('.sched-row'));
  const entry = row ? writableEntry(draft.schedule, indexIn(draft.schedule, row.dataset.idx)) : null;
  if (entry) entry.type = button.dataset.cat;
}

// The three buttons answer by changing their own label for 1500 ms. The resets
// are not cancelled: a second press within that time just puts the same text
// back once more.
/**
 * @param {HTMLElement | null} button
 * @param {string} label
 * @param {string} resting
 */
function flashLabel(button, label, resting) {
  if (!button) return;
  button.textContent = label;
  setTimeout(() => {
    button.textContent = resting;
  }, LABEL_MS);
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
  const draft = getDraft();
  if (!draft) return false;
  const pending = editableDraft(deepCopy(draft));
  // Hidden, the rows have committed what they hold, and the profile fields are
  // refilled from the draft when the tab is shown again.
  if (settingsShown()) {
    gatherRows(pending);
    gatherProfileEdits(pending.profile);
  }
  const stored = draftOfStore();
  return DRAFT_MEMBERS.some(
    (name) => JSON.stringify(pending[/** @type {keyof Draft} */ (name)]) !== JSON.stringify(stored[/** @type {keyof Draft} */ (name)]),
  );
}

/** "💾 保存档案": stores the five profile fields, as typed, and nothing else of
 *  the draft. */
export function saveProfile() {
  const { saved } = update(['profile'], (records) => {
    const draft = editorDraft();
    for (const name of PROFILE_FIELDS) {
      const field = profileField(name);
      if (field) draft.profile[name] = field.value;
    }
    records.profile = deepCopy(draft.profile);
    return records.profile;
  });
  flashLabel(document.getElementById('saveProfile'), saved ? SAVED : NOT_SAVED, '💾 保存档案');
}

/** "💾 保存设置": the six draft members, with the rows and the profile card as
 *  they are shown, become the stored records. Returns whether every write
 *  reached storage. */
export function saveSettings() {
  redrawRowsNext();
  editShownDraft((draft) => {
    gatherRows(draft);
    gatherProfileEdits(draft.profile);
  });
  const { saved } = update(SAVE_ORDER, (records, draft) => {
    const source = /** @type {Draft} */ (draft);
    for (const name of SAVE_ORDER) records[name] = deepCopy(source[name]);
  });
  flashLabel(document.getElementById('saveSettings'), saved ? SAVED : NOT_SAVED, '💾 保存设置');
  return saved;
}

/** "↩️ 撤销本次修改": after confirmation the draft is made afresh from the store. */
export function resetSettings() {
  if (!window.confirm(UNDO_QUESTION)) return;
  redrawRowsNext();
  remakeDraft();
  flashLabel(document.getElementById('resetSettings'), '✅ 已撤销', '↩️ 撤销本次修改');
}

// ---------- wiring ----------

/** The desktop host asks before it closes whether settings edits are unsaved
 *  and, when the user says so, has them saved; it closes only on a true. */
export function answerCloseQuestions() {
  answerHost('settings.unsaved', hasUnsavedSettingsEdits);
  answerHost('settings.save', saveSettings);
}

/**
 * Attaches the settings tab's listeners once, at start-up; renders only ever
 * replace the rows beneath them. `openGuide` and `startTour` are the profile
 * card's "初次见面" and "功能引导".
 * @param {{ openGuide: () => void, startTour: () => void }} handOffs
 */
export function bindSettings({ openGuide, startTour }) {
  const panel = document.getElementById('tab-settings');
  if (!panel) return;
  /** @type {Record<string, () => void>} */
  const buttons = { saveProfile, saveSettings, resetSettings, reGuideBtn: openGuide, tourBtn: startTour };
  panel.addEventListener('click', (event) => {
    const target = event.target instanceof Element ? event.target : null;
    const button = /** @type {HTMLElement | null} */ (target?.closest('button') ?? null);
    if (!button) return;
    if (button.id in ADDERS) return editDraftRows(ADDERS[button.id]);
    if (button.id in buttons) return buttons[button.id]();
    if (button.matches('.del[data-del]') && button.closest(EDITORS)) return editDraftRows((draft) => deleteRow(draft, button));
    if (button.matches('.cat-pick-btn') && button.closest('#setSchedule')) return editDraftRows((draft) => chooseCategory(draft, button));
  });
  window.addEventListener('scroll', followView, { passive: true });
  window.addEventListener('resize', followView);
  whenPartsLaidOut(followView);
  panel.addEventListener('change', (event) => {
    const field = event.target instanceof HTMLElement ? event.target : null;
    if (!field || !field.closest(EDITORS)) return;
    if (field.matches('[data-sfield], [data-tfield], [data-afield], [data-mfield], [data-rfield]')) {
      commitField(/** @type {HTMLInputElement} */ (field));
    }
  });
}
