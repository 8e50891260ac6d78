// The five floating pickers of the settings editor (icon, day type, time range,
// alarm time, repeat) and reordering routine rows by dragging their handle.
// Pickers and dragging write only into the settings draft. The pickers are made
// once at start-up and live at the end of the body; each serves one row at a time.
// They are made for the pointer, and the keyboard reaches all of it as well: a
// picker opened from the keyboard takes the focus and gives it back to its row.
import { html, setMarkup } from '../../lib/html.js';
import { afterRedraw } from '../../lib/after-redraw.js';
import { tabbableIn } from '../../lib/modal-focus.js';
import { updateDraft } from '../../store/store.js';
import {
  DAY_TYPES,
  ICONS,
  REPEATS,
  dayTypeOf,
  isClockTime,
  pickerPosition,
  readTypedTime,
  repeatOf,
  splitTimeRange,
  timeRangeResult,
  writableEntry,
  entryOf,
  indexIn,
} from '../../rules/settings.js';
import { editDraftRows, editShownDraft, editorDraft, gatherRows } from './form.js';

/** @typedef {import('../../store/store.js').Draft} Draft */

// ---------- picker state ----------

const CLOSE_DELAY_MS = 200;

/**
 * One floating picker: its element, where the control that opens it sits,
 * whether and for which row it is open, and what Enter in one of its fields
 * does (the time pickers' "确定").
 * @typedef {object} Picker
 * @property {HTMLElement} el
 * @property {string} container
 * @property {string} anchorSelector
 * @property {boolean} shown
 * @property {number | null} idx
 * @property {HTMLElement | null} anchor
 * @property {ReturnType<typeof setTimeout> | null} closeTimer
 * @property {(() => void) | null} confirm
 */

/**
 * Makes one picker element, hidden at the end of the body. `label` is its
 * accessible name; `container` and `anchor` say where the control that opens
 * it sits (a row of that editor, by its `data-idx`), so the focus can go back
 * to it after the rows were drawn anew.
 * @param {string} id
 * @param {string} className
 * @param {{ label: string, container: string, anchor: string }} where
 * @returns {Picker}
 */
function makePicker(id, className, { label, container, anchor }) {
  const el = document.createElement('div');
  el.id = id;
  el.className = className;
  el.hidden = true;
  el.setAttribute('role', 'dialog');
  el.setAttribute('aria-label', label);
  document.body.appendChild(el);
  // `confirm` is what Enter in one of its fields does (the time pickers' "确定").
  /** @type {Picker} */
  const picker = { el, container, anchorSelector: anchor, shown: false, idx: null, anchor: null, closeTimer: null, confirm: null };
  el.addEventListener('keydown', (event) => onPickerKey(picker, event));
  return picker;
}

// Made once at start-up by `createPickers`, before any listener can use them.
/** @type {Picker} */
let iconPicker;
/** @type {Picker} */
let dayPicker;
/** @type {Picker} */
let timePicker;
/** @type {Picker} */
let alarmTimePicker;
/** @type {Picker} */
let repeatPicker;

function allPickers() {
  return [iconPicker, dayPicker, timePicker, alarmTimePicker, repeatPicker];
}

// An opening button tells assistive technology whether its picker is open.
function markExpanded(anchor, expanded) {
  if (anchor && anchor.hasAttribute('aria-expanded')) anchor.setAttribute('aria-expanded', String(expanded));
}

function showAt(picker, idx, anchor, options) {
  cancelClose(picker);
  if (picker.anchor !== anchor) markExpanded(picker.anchor, false);
  picker.idx = idx;
  picker.anchor = anchor;
  picker.shown = true;
  picker.el.hidden = false;
  markExpanded(anchor, true);
  // Measured only once visible, so the real size is known.
  const rect = anchor.getBoundingClientRect();
  const own = picker.el.getBoundingClientRect();
  const root = document.documentElement;
  const { left, top } = pickerPosition(
    rect,
    { width: own.width, height: own.height },
    { width: root.clientWidth, height: root.clientHeight },
    options,
  );
  picker.el.style.left = left + 'px';
  picker.el.style.top = top + 'px';
}

function close(picker) {
  if (!picker) return;
  cancelClose(picker);
  markExpanded(picker.anchor, false);
  picker.shown = false;
  picker.idx = null;
  picker.anchor = null;
  picker.el.hidden = true;
}

/**
 * The control that opens `picker` for row `idx` as the page shows it now.
 * @param {Picker} picker
 * @param {number | null} idx
 * @returns {HTMLElement | null}
 */
function anchorOf(picker, idx) {
  return document.querySelector(`#${picker.container} .set-row[data-idx="${idx}"] ${picker.anchorSelector}`);
}

// Closing from the keyboard puts the focus back on the control that opened the
// picker, so the user carries on from the row they were in.
function closeToAnchor(picker) {
  const idx = picker.idx;
  close(picker);
  anchorOf(picker, idx)?.focus();
}

function cancelClose(picker) {
  if (picker.closeTimer !== null) clearTimeout(picker.closeTimer);
  picker.closeTimer = null;
}

function closeSoon(picker) {
  if (!picker.shown) return;
  cancelClose(picker);
  picker.closeTimer = setTimeout(() => {
    picker.closeTimer = null;
    close(picker);
  }, CLOSE_DELAY_MS);
}

// Leaving by mouse or pen starts the pending close; a finger lifting off the
// picker (or scrolling its grid) does not.
function leavePicker(picker, event) {
  if (event.pointerType !== 'touch') closeSoon(picker);
}

/** Closes the icon picker and forgets its row (every render of the editors does). */
export function closeIconPicker() {
  close(iconPicker);
}

/** Closes every picker: the page was locked while one was open, and a choice
 *  in it would change the settings draft. */
export function closePickers() {
  for (const picker of allPickers()) close(picker);
}

function rowIndex(control) {
  const row = control.closest('[data-idx].set-row');
  return row ? Number(row.dataset.idx) : NaN;
}

/**
 * Sets a field of the draft entry that row `idx` of an editor shows; the rows
 * are drawn again for it.
 * @param {'schedule' | 'alarms'} listName
 * @param {number | null} idx
 * @param {string} field
 * @param {unknown} value
 */
function setDraftField(listName, idx, field, value) {
  updateDraft((draft) => {
    const entry = idx === null ? null : writableEntry(draft[listName], idx);
    if (entry) entry[field] = value;
  });
}

/**
 * The draft entry row `idx` of an editor shows, to read from.
 * @param {'schedule' | 'alarms'} listName
 * @param {number} idx
 */
function currentEntry(listName, idx) {
  return entryOf(editorDraft()[listName], idx);
}

// A click that no pointer made: Enter or Space on a focused button, or a
// screen reader's activation. Only these move the focus around; a pointer
// leaves it where it was.
function fromKeyboard(event) {
  return event.detail === 0;
}

// ---------- keyboard inside a picker ----------

// Arrows move between the options of a grid (up and down by a whole row),
// Home and End go to the first and last; the focus stops at the ends.
function moveAmongOptions(picker, event) {
  const options = [.../** @type {NodeListOf<HTMLElement>} */ (picker.el.querySelectorAll('.icon-opt'))];
  const at = options.findIndex((option) => option === document.activeElement);
  const grid = at < 0 ? null : options[at].parentElement;
  if (!grid) return;
  const columns = getComputedStyle(grid).gridTemplateColumns.split(' ').length;
  const steps = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -columns, ArrowDown: columns };
  let next;
  if (event.key === 'Home') next = 0;
  else if (event.key === 'End') next = options.length - 1;
  else if (event.key in steps) next = at + steps[event.key];
  else return;
  event.preventDefault();
  options[Math.min(Math.max(next, 0), options.length - 1)].focus();
}

// The picker sits at the end of the page, away from its row: Shift+Tab from
// its first control goes back to the opening control, Tab from its last goes
// on to the control after it; either way the picker closes.
function tabOut(picker, event) {
  const controls = tabbableIn(picker.el);
  const edge = event.shiftKey ? controls[0] : controls[controls.length - 1];
  if (document.activeElement !== edge) return;
  if (event.shiftKey) event.preventDefault();
  // Without preventDefault the Tab itself then moves on from the opening control.
  closeToAnchor(picker);
}

function onPickerKey(picker, event) {
  if (event.key === 'Escape') {
    event.preventDefault();
    closeToAnchor(picker);
  } else if (event.key === 'Tab') {
    tabOut(picker, event);
  } else if (event.key === 'Enter' && event.target instanceof HTMLInputElement) {
    event.preventDefault();
    if (picker.confirm) picker.confirm();
  } else {
    moveAmongOptions(picker, event);
  }
}

// ---------- icon picker ----------

function buildIconPicker() {
  iconPicker = makePicker('iconFloat', 'icon-float', { label: '选择图标', container: 'setSchedule', anchor: '.icon-pick' });
  setMarkup(iconPicker.el, html`<div class="icon-float-title">选择图标</div><div class="icon-grid">${ICONS.map(
    (o) => html`<button type="button" class="icon-opt" data-emoji="${o.icon}"><span class="icon-opt-ic">${o.icon}</span><span class="icon-opt-label">${o.label}</span></button>`,
  )}</div>`);
  iconPicker.el.addEventListener('pointerenter', () => cancelClose(iconPicker));
  iconPicker.el.addEventListener('pointerleave', (event) => leavePicker(iconPicker, event));
  iconPicker.el.addEventListener('click', (event) => {
    const option = event.target instanceof Element ? /** @type {HTMLElement | null} */ (event.target.closest('.icon-opt')) : null;
    if (!option) return;
    const idx = iconPicker.idx;
    setDraftField('schedule', idx, 'emoji', option.dataset.emoji);
    close(iconPicker);
    if (fromKeyboard(event)) afterRedraw(() => anchorOf(iconPicker, idx)?.focus());
  });
}

function iconButtonClicked(button, event) {
  editShownDraft(gatherRows);
  const idx = rowIndex(button);
  if (iconPicker.shown && iconPicker.idx === idx) {
    close(iconPicker);
    return;
  }
  showAt(iconPicker, idx, button);
  if (!fromKeyboard(event)) return;
  // The grid marks no current icon; the keyboard starts on the row's own one.
  const options = [.../** @type {NodeListOf<HTMLElement>} */ (iconPicker.el.querySelectorAll('.icon-opt'))];
  (options.find((o) => o.dataset.emoji === button.textContent) ?? options[0]).focus();
}

// ---------- day-type and repeat pickers ----------

function openDayPicker(button) {
  const idx = rowIndex(button);
  const current = dayTypeOf(currentEntry('schedule', idx).day).value;
  setMarkup(dayPicker.el, html`<div class="icon-grid day-grid">${DAY_TYPES.map((o) => choiceOption(o, o.value === current, 'day-opt', html`data-day="${o.value}"`))}</div>`);
  showAt(dayPicker, idx, button);
}

function openRepeatPicker(button) {
  const idx = rowIndex(button);
  const current = repeatOf(currentEntry('alarms', idx).repeat).value;
  setMarkup(repeatPicker.el, html`<div class="icon-grid">${REPEATS.map((o) => choiceOption(o, o.value === current, 'alarm-repeat-opt', html`data-arepeat="${o.value}"`))}</div>`);
  showAt(repeatPicker, idx, button);
}

// An option shows its icon only; its label is the tooltip and what a screen
// reader says.
function choiceOption(option, selected, kind, data) {
  return selected
    ? html`<button type="button" class="icon-opt ${kind} sel" ${data} title="${option.label}" aria-label="${option.label}" aria-current="true">${option.icon}</button>`
    : html`<button type="button" class="icon-opt ${kind}" ${data} title="${option.label}" aria-label="${option.label}">${option.icon}</button>`;
}

// Opened from the keyboard, the focus starts on the option now in use.
function focusSelectedOption(picker) {
  /** @type {HTMLElement | null} */ (picker.el.querySelector('.icon-opt.sel'))?.focus();
}

function buildChoicePicker(id, className, where, optionSelector, apply) {
  const picker = makePicker(id, className, where);
  picker.el.addEventListener('pointerenter', () => cancelClose(picker));
  picker.el.addEventListener('pointerleave', (event) => leavePicker(picker, event));
  picker.el.addEventListener('click', (event) => {
    const option = event.target instanceof Element ? /** @type {HTMLElement | null} */ (event.target.closest(optionSelector)) : null;
    if (!option) return;
    const idx = picker.idx;
    apply(idx, option);
    close(picker);
    if (fromKeyboard(event)) afterRedraw(() => anchorOf(picker, idx)?.focus());
  });
  return picker;
}

// ---------- typed time fields ----------

// The last time each picker field held that reads as one: typing that does not
// read as a time is put back to it rather than guessed at.
const lastTime = new WeakMap();

function setTimeField(input, time) {
  input.value = time;
  lastTime.set(input, time);
}

/** The field's time (HH:MM or empty); what was typed is tidied in place. */
function timeFieldValue(input) {
  const time = readTypedTime(input.value) ?? lastTime.get(input) ?? '';
  setTimeField(input, time);
  return time;
}

function timeFieldMarkup(className) {
  return html`<input type="text" class="${className}" inputmode="numeric" autocomplete="off" spellcheck="false" placeholder="--:--">`;
}

// ---------- time-range picker ----------

/**
 * A field of a picker, made with it.
 * @param {Picker} picker
 * @param {string} selector
 */
function part(picker, selector) {
  return /** @type {HTMLInputElement} */ (picker.el.querySelector(selector));
}

function buildTimePicker() {
  timePicker = makePicker('timePickFloat', 'icon-float time-pick-float', { label: '选择时间段', container: 'setSchedule', anchor: '.s-time' });
  setMarkup(timePicker.el, html`<div class="tp-row">
    <label class="tp-field"><span>开始</span>${timeFieldMarkup('tp-start')}</label>
    <label class="tp-field"><span>结束</span>${timeFieldMarkup('tp-end')}</label>
  </div>
  <button type="button" class="btn tp-ok">确定</button>`);
  const start = part(timePicker, '.tp-start');
  const end = part(timePicker, '.tp-end');
  start.addEventListener('input', limitEnd);
  start.addEventListener('change', () => {
    timeFieldValue(start);
    limitEnd();
  });
  end.addEventListener('change', () => timeFieldValue(end));
  part(timePicker, '.tp-ok').addEventListener('click', (event) => confirmTimeRange(fromKeyboard(event)));
  timePicker.confirm = () => confirmTimeRange(true);
}

// While 开始 holds a time, 结束 cannot go before it. A start still being typed
// sets no limit yet.
function limitEnd() {
  const startTime = readTypedTime(part(timePicker, '.tp-start').value);
  const end = part(timePicker, '.tp-end');
  if (startTime === null) return;
  if (startTime) {
    end.min = startTime;
    const endTime = readTypedTime(end.value);
    if (endTime && endTime < startTime) setTimeField(end, '');
  } else {
    end.removeAttribute('min');
  }
}

function openTimePicker(field) {
  const idx = rowIndex(field);
  const { start, end } = splitTimeRange(currentEntry('schedule', idx).time);
  const startInput = part(timePicker, '.tp-start');
  setTimeField(part(timePicker, '.tp-end'), end);
  setTimeField(startInput, start);
  limitEnd();
  showAt(timePicker, idx, field);
  startInput.focus();
}

/** @param {number | null} idx */
function scheduleTimeField(idx) {
  return /** @type {HTMLInputElement | null} */ (document.querySelector(`#setSchedule .sched-row[data-idx="${idx}"] .s-time`));
}

function confirmTimeRange(byKeyboard) {
  const start = timeFieldValue(part(timePicker, '.tp-start'));
  const end = timeFieldValue(part(timePicker, '.tp-end'));
  const { time, error } = timeRangeResult(start, end);
  if (time === undefined) {
    window.alert(error);
    return;
  }
  const idx = timePicker.idx;
  editShownDraft((draft) => {
    const entry = writableEntry(draft.schedule, idx ?? -1);
    if (!entry) return;
    entry.time = time;
    const field = scheduleTimeField(idx);
    if (field) field.value = time;
  });
  if (byKeyboard) closeToAnchor(timePicker);
  else close(timePicker);
}

// ---------- alarm-time picker ----------

function buildAlarmTimePicker() {
  alarmTimePicker = makePicker('alarmTimeFloat', 'icon-float time-pick-float', { label: '选择提醒时间', container: 'setAlarms', anchor: '.alarm-time' });
  setMarkup(alarmTimePicker.el, html`<label class="tp-field"><span>时间</span>${timeFieldMarkup('at-time')}</label>
  <button type="button" class="btn green at-ok">确定</button>`);
  const input = part(alarmTimePicker, '.at-time');
  input.addEventListener('change', () => timeFieldValue(input));
  part(alarmTimePicker, '.at-ok').addEventListener('click', (event) => confirmAlarmTime(fromKeyboard(event)));
  alarmTimePicker.confirm = () => confirmAlarmTime(true);
}

function openAlarmTimePicker(field) {
  const idx = rowIndex(field);
  const input = part(alarmTimePicker, '.at-time');
  const time = currentEntry('alarms', idx).time;
  setTimeField(input, isClockTime(time) ? time : '');
  showAt(alarmTimePicker, idx, field, { clampTop: true });
  input.focus();
}

function confirmAlarmTime(byKeyboard) {
  const time = timeFieldValue(part(alarmTimePicker, '.at-time'));
  if (!time) {
    window.alert('请选择时间');
    return;
  }
  const idx = alarmTimePicker.idx;
  editShownDraft((draft) => {
    const alarm = writableEntry(draft.alarms, idx ?? -1);
    if (!alarm) return;
    alarm.time = time;
    // The rows keep their places until the next render sorts them again.
    const field = /** @type {HTMLInputElement | null} */ (document.querySelector(`#setAlarms .alarm-row[data-idx="${idx}"] .alarm-time`));
    if (field) field.value = time;
  });
  if (byKeyboard) closeToAnchor(alarmTimePicker);
  else close(alarmTimePicker);
}

// ---------- pointer, click and key wiring ----------

function closestIn(target, selector, containerId) {
  const el = target.closest(selector);
  return el && el.closest('#' + containerId) ? el : null;
}

function onPointerOver(event) {
  const target = event.target instanceof Element ? event.target : null;
  if (!target) return;
  const icon = closestIn(target, '.icon-pick', 'setSchedule');
  if (icon) {
    // A tap also sends a pointer-over just before its click, and the click
    // toggles: on a touch screen the click alone opens and closes this picker.
    if (event.pointerType === 'touch') return;
    if (!(iconPicker.shown && iconPicker.idx === rowIndex(icon))) showAt(iconPicker, rowIndex(icon), icon);
    cancelClose(iconPicker);
    return;
  }
  const day = closestIn(target, '.day-pick-btn', 'setSchedule');
  if (day) return openDayPicker(day);
  const repeat = closestIn(target, '.alarm-repeat-btn', 'setAlarms');
  if (repeat) openRepeatPicker(repeat);
}

function onPointerOut(event) {
  // A finger leaves when it lifts; that is no sign of moving away.
  if (event.pointerType === 'touch') return;
  const target = event.target instanceof Element ? event.target : null;
  const icon = target ? closestIn(target, '.icon-pick', 'setSchedule') : null;
  if (!icon) return;
  // Moving between the button's own parts is not leaving it.
  if (event.relatedTarget instanceof Node && icon.contains(event.relatedTarget)) return;
  closeSoon(iconPicker);
}

function onDocumentClick(event) {
  const target = event.target instanceof Element ? event.target : null;
  if (!target) return;

  const icon = closestIn(target, '.icon-pick', 'setSchedule');
  if (icon) iconButtonClicked(icon, event);

  const dayButton = closestIn(target, '.day-pick-btn', 'setSchedule');
  if (dayButton) {
    editShownDraft(gatherRows);
    openDayPicker(dayButton);
    if (fromKeyboard(event)) focusSelectedOption(dayPicker);
  } else if (dayPicker.shown && !dayPicker.el.contains(target)) {
    close(dayPicker);
  }

  // The pointer opens the repeat picker by coming over its button; Enter or
  // Space on the button opens it for the keyboard.
  const repeatButton = closestIn(target, '.alarm-repeat-btn', 'setAlarms');
  if (repeatButton && fromKeyboard(event)) {
    openRepeatPicker(repeatButton);
    focusSelectedOption(repeatPicker);
  } else if (repeatPicker.shown && !target.closest('.alarm-repeat-btn') && !repeatPicker.el.contains(target)) {
    close(repeatPicker);
  }

  const timeField = closestIn(target, '.s-time', 'setSchedule');
  if (timeField) openTimePicker(timeField);
  else if (timePicker.shown && !target.closest('.time-pick-float')) close(timePicker);

  const alarmTime = closestIn(target, '.alarm-time', 'setAlarms');
  if (alarmTime) openAlarmTimePicker(alarmTime);
  else if (alarmTimePicker.shown && !alarmTimePicker.el.contains(target)) close(alarmTimePicker);
}

// Keys on the rows: a time field opens its picker with Enter or Alt+↓ (the
// routine's time can still be typed straight into the row), a drag handle
// moves its row with ↑ and ↓, and Esc closes whatever picker is open.
function onDocumentKey(event) {
  const target = event.target instanceof Element ? event.target : null;
  if (!target || allPickers().some((picker) => picker.el.contains(target))) return;
  const opens = event.key === 'Enter' || (event.altKey && event.key === 'ArrowDown');
  const timeField = closestIn(target, '.s-time', 'setSchedule');
  const alarmTime = closestIn(target, '.alarm-time', 'setAlarms');
  if (opens && timeField) {
    event.preventDefault();
    openTimePicker(timeField);
  } else if ((opens || event.key === ' ') && alarmTime) {
    event.preventDefault();
    openAlarmTimePicker(alarmTime);
  } else if (event.key === 'Escape') {
    for (const picker of allPickers()) close(picker);
  } else {
    const handle = closestIn(target, '.drag', 'setSchedule');
    if (handle) moveRowByKey(handle, event);
  }
}

// ---------- dragging routine rows ----------

const DRAG_THRESHOLD = 5;
/** @type {{ row: HTMLElement | null, started: boolean, x: number, y: number }} */
const drag = { row: null, started: false, x: 0, y: 0 };

function onDragStart(event) {
  const target = event.target instanceof Element ? event.target : null;
  const handle = target ? closestIn(target, '.drag', 'setSchedule') : null;
  // Only the main button (or a touch or pen contact) drags.
  if (!handle || drag.row || event.button !== 0) return;
  event.preventDefault();
  drag.row = handle.closest('.sched-row');
  drag.started = false;
  drag.x = event.clientX;
  drag.y = event.clientY;
  window.addEventListener('pointermove', onDragMove);
  window.addEventListener('pointerup', onDragEnd);
  // A pointer the platform takes back (to scroll, say) ends the drag as a
  // release would: the rows stay where they were moved.
  window.addEventListener('pointercancel', onDragEnd);
}

function onDragMove(event) {
  const row = drag.row;
  if (!row) return;
  if (!drag.started) {
    if (Math.abs(event.clientX - drag.x) < DRAG_THRESHOLD && Math.abs(event.clientY - drag.y) < DRAG_THRESHOLD) return;
    drag.started = true;
    row.classList.add('dragging');
  }
  // The dragged row is hidden for the hit test only, so the row beneath shows through.
  const visibility = row.style.visibility;
  row.style.visibility = 'hidden';
  const under = document.elementFromPoint(event.clientX, event.clientY);
  row.style.visibility = visibility;
  const over = under ? under.closest('.sched-row') : null;
  if (!over || over === row || over.parentElement !== row.parentElement) return;
  const box = over.getBoundingClientRect();
  if (event.clientY - box.top > box.height / 2) over.after(row);
  else over.before(row);
}

function onDragEnd() {
  window.removeEventListener('pointermove', onDragMove);
  window.removeEventListener('pointerup', onDragEnd);
  window.removeEventListener('pointercancel', onDragEnd);
  const { row, started } = drag;
  drag.row = null;
  drag.started = false;
  if (!row) return;
  row.classList.remove('dragging');
  if (started) editDraftRows(followScheduleRows);
}

// ↑ and ↓ on a handle (Alt held or not) move its row one place, with the same
// effect on the draft as dragging it there; the focus stays on the handle.
function moveRowByKey(handle, event) {
  const up = event.key === 'ArrowUp';
  if (!up && event.key !== 'ArrowDown') return;
  event.preventDefault();
  const from = rowIndex(handle);
  const to = up ? from - 1 : from + 1;
  if (!(to >= 0 && to < editorDraft().schedule.length)) return;
  editDraftRows((draft) => {
    [draft.schedule[from], draft.schedule[to]] = [draft.schedule[to], draft.schedule[from]];
  });
  afterRedraw(() => /** @type {HTMLElement | null} */ (document.querySelector(`#setSchedule .sched-row[data-idx="${to}"] .drag`))?.focus());
}

/**
 * Makes the draft's routine follow the routine editor's rows in their current
 * page order (their typed time and content were gathered into the draft
 * first). A long routine draws only some of its rows: they are re-ordered
 * among the places they held, and the entries not drawn keep theirs.
 * @param {Draft} draft
 */
function followScheduleRows(draft) {
  const list = draft.schedule;
  const rows = [.../** @type {NodeListOf<HTMLElement>} */ (document.querySelectorAll('#setSchedule .sched-row'))];
  const shown = rows.map((row) => indexIn(list, row.dataset.idx));
  if (shown.some((i) => i < 0) || new Set(shown).size !== shown.length) return;
  const places = [...shown].sort((a, b) => a - b);
  const before = [...list];
  shown.forEach((i, k) => {
    list[places[k]] = before[i];
  });
}

/** Whether a routine row's handle is held: its list is left as it is. */
export function dragInProgress() {
  return drag.row !== null;
}

// ---------- start-up ----------

/** Makes the five pickers (once, at start-up) and attaches their listeners and
 *  the routine editor's drag handling. */
export function createPickers() {
  if (iconPicker) return;
  buildIconPicker();
  const dayWhere = { label: '选择日期类型', container: 'setSchedule', anchor: '.day-pick-btn' };
  dayPicker = buildChoicePicker('dayFloat', 'icon-float day-float', dayWhere, '.day-opt', (idx, option) => {
    setDraftField('schedule', idx, 'day', option.dataset.day);
  });
  buildTimePicker();
  buildAlarmTimePicker();
  const repeatWhere = { label: '选择重复方式', container: 'setAlarms', anchor: '.alarm-repeat-btn' };
  repeatPicker = buildChoicePicker('alarmRepeatFloat', 'icon-float alarm-repeat-float', repeatWhere, '.alarm-repeat-opt', (idx, option) => {
    setDraftField('alarms', idx, 'repeat', option.dataset.arepeat);
  });

  document.addEventListener('pointerover', onPointerOver);
  document.addEventListener('pointerout', onPointerOut);
  document.addEventListener('click', onDocumentClick);
  document.addEventListener('keydown', onDocumentKey);
  document.addEventListener('pointerdown', onDragStart);
}
