// The reading log: the form that records a day's progress for a book, the list
// of all entries (newest date first) with delete, the CSV export and clearing
// the log. Entries are kept in the order they were added and never merged; the
// list only sorts a copy, so a row's position is a position in that copy.
import { state, persist, isPlainObject } from './store.js';
import { todayKey, pad2 } from './calendar.js';
import { html, markup, setMarkup } from './html.js';
import { now } from './clock.js';
import { asNumber, asText, renderReading, targetsLine, unitWord } from './reading.js';
import { downloadFile, downloadFailedMessage } from './download.js';

const PICK_BOOK = '选择书名';

/** The first plan for every id, so that a log entry finds its book in one
 *  look-up; finished plans are included. */
export function indexPlans(plans) {
  const index = new Map();
  for (const plan of Array.isArray(plans) ? plans : []) {
    if (isPlainObject(plan) && !index.has(plan.id)) index.set(plan.id, plan);
  }
  return index;
}

/** The stored positions of the log's entries in list order: by date text,
 *  latest first; entries of one date keep the order they were added in. */
export function listOrder(entries) {
  if (!Array.isArray(entries)) return [];
  // A holiday's log has thousands of entries but only some hundred dates:
  // grouping by date in one pass and sorting the dates alone is much quicker
  // than sorting the entries.
  const byDate = new Map();
  entries.forEach((entry, index) => {
    const date = asText(isPlainObject(entry) ? entry.date : '');
    const group = byDate.get(date);
    if (group) group.push(index);
    else byDate.set(date, [index]);
  });
  const dates = [...byDate.keys()].sort((a, b) => (a < b ? 1 : a > b ? -1 : 0));
  const order = [];
  for (const date of dates) for (const index of byDate.get(date)) order.push(index);
  return order;
}

/** A copy of the log in list order (see `listOrder`). */
export function sortedLog(entries) {
  return listOrder(entries).map((index) => entries[index]);
}

/** The stored position of the entry shown at a row of the list, or -1. Rows
 *  that look the same are told apart by where they stand, so a delete always
 *  removes the very entry whose button was pressed. */
export function storedIndexOfRow(entries, row) {
  const order = listOrder(entries);
  return Number.isInteger(row) && row >= 0 && row < order.length ? order[row] : -1;
}

/** What a log entry shows: its date, its book's name (or "未知书(id)" when no
 *  plan has that id), the book's unit word ('' for an unknown book) and the
 *  amount (0 when missing). */
export function describeEntry(entry, planIndex) {
  const e = isPlainObject(entry) ? entry : {};
  const plan = planIndex.get(e.bookId);
  return {
    date: asText(e.date),
    name: plan ? asText(plan.name) : `未知书(${asText(e.bookId)})`,
    unit: plan ? unitWord(plan.mode) : '',
    amount: asNumber(e.amount),
  };
}

/** 2026-08-03 shows as 08-03. */
export function monthDay(dateKey) {
  return dateKey.replace(/^\d{4}-/, '');
}

function csvField(value) {
  const text = String(value);
  return text.includes('"') ? `"${text.replace(/"/g, '""')}"` : `"${text}"`;
}

/** The log as CSV text (without the byte order mark): a header row, then one
 *  row per entry in list order, every field quoted, rows joined by a line feed
 *  with none after the last. */
export function readingCsv(entries, plans) {
  const index = indexPlans(plans);
  const lines = ['"日期","书名","计量","当日进度"'];
  for (const entry of sortedLog(entries)) {
    const { date, name, unit, amount } = describeEntry(entry, index);
    lines.push(`${csvField(date)},${csvField(name)},${csvField(unit)},${csvField(amount)}`);
  }
  return lines.join('\n');
}

/** "阅读记录_" + the moment's UTC date as yyyymmdd + ".csv". The UTC date is the
 *  rule, so early in the morning east of Greenwich the name carries yesterday. */
export function readingCsvName(moment) {
  const ymd = `${moment.getUTCFullYear()}${pad2(moment.getUTCMonth() + 1)}${pad2(moment.getUTCDate())}`;
  return `阅读记录_${ymd}.csv`;
}

/** The amount field read as a base-10 whole number, 0 when unreadable. */
export function parseAmount(text) {
  const n = parseInt(String(text ?? ''), 10);
  return Number.isNaN(n) ? 0 : n;
}

/** The message that refuses an entry, or '' when it may be recorded. The book
 *  comes first: without plans there is nothing to record against. */
export function entryProblem(bookId, amountText) {
  if (!bookId) return '请先在设置页添加阅读计划，并选择书名';
  if (!(parseAmount(amountText) > 0)) return '请填写今天的进度';
  return '';
}

/** "计量单位：页 · 每日目标 15页 · 总目标 200页". */
export function readHintText(plan) {
  const unit = unitWord(plan.mode);
  return `计量单位：${unit} · ${targetsLine(plan, unit)}`;
}

function byId(id) {
  return document.getElementById(id);
}

function logList() {
  if (!Array.isArray(state.reading)) state.reading = [];
  return state.reading;
}

/** Records the form's entry after the checks; the form's own validation
 *  (required date, whole amount of at least 1) has run before this. */
export function addReadingEntry() {
  const book = byId('readBook');
  const amountField = byId('readAmount');
  const dateField = byId('readDate');
  const bookId = book ? book.value : '';
  const problem = entryProblem(bookId, amountField?.value);
  if (problem) {
    alert(problem);
    return;
  }
  logList().push({ bookId, date: dateField?.value || todayKey(), amount: parseAmount(amountField.value) });
  logChanges++;
  persist('reading');
  amountField.value = '';
  if (dateField) dateField.value = todayKey();
  renderReading();
}

/** Shows the chosen book's unit and targets under the form; empties it for
 *  "选择书名". Only a change of the selector updates it. */
export function showReadHint() {
  const hint = byId('readHint');
  const book = byId('readBook');
  if (!hint || !book) return;
  const id = book.value;
  const plans = Array.isArray(state.readingPlans) ? state.readingPlans : [];
  const plan = id === '' ? null : plans.find((p) => isPlainObject(p) && asText(p.id) === id);
  hint.textContent = plan ? readHintText(plan) : '';
}

function selectorMatches(select, plans) {
  const options = select.options;
  if (options.length !== plans.length + 1 || options[0].value !== '') return false;
  return plans.every((plan, i) => {
    const option = options[i + 1];
    return option.value === asText(plan.id) && option.textContent === asText(plan.name);
  });
}

let selectorBuilt = false;

/** Offers the books in progress in the log form. The options are rebuilt only
 *  when they no longer match those books (ids or names), so a renamed book or a
 *  swap of one book for another shows at once; the chosen book stays chosen
 *  while it is still offered. */
export function rebuildBookSelect(plans) {
  const select = byId('readBook');
  if (!select) return;
  if (selectorBuilt && selectorMatches(select, plans)) return;
  const chosen = select.value;
  select.innerHTML = markup(html`<option value="">${PICK_BOOK}</option>${plans.map(
    (plan) => html`<option value="${asText(plan.id)}">${asText(plan.name)}</option>`,
  )}`);
  const stillOffered = chosen !== '' && plans.some((plan) => asText(plan.id) === chosen);
  if (stillOffered) select.value = chosen;
  else select.selectedIndex = 0;
  selectorBuilt = true;
}

// The list draws only the rows in view (plus a margin) over a track as tall
// as all rows together: a long holiday's log runs to thousands of entries, and
// building every row would take far longer than a frame. Rows therefore have
// one fixed height, the same as .read-log-item's in reading.css.
const ROW_HEIGHT = 38;
const MARGIN_ROWS = 12;
// Rows assumed in view while the list has no size yet (its tab not shown).
const FALLBACK_ROWS = 12;

// The list order and plan look-up of the last render, so scrolling can draw
// further rows without sorting again. Replaced at every render.
let drawn = { entries: [], order: [], plans: new Map() };

// Ordering a ten-year log takes several milliseconds, so a render orders it
// again only when it has changed. It changes in place only here (an entry
// added or deleted, each counted below); a restart, an import or clearing
// puts a new list in its place.
let logChanges = 0;
let ordered = { entries: null, length: -1, changes: -1, order: [] };

function orderOf(entries) {
  if (ordered.entries !== entries || ordered.length !== entries.length || ordered.changes !== logChanges) {
    ordered = { entries, length: entries.length, changes: logChanges, order: listOrder(entries) };
  }
  return ordered.order;
}

function logRow(position) {
  const { date, name, unit, amount } = describeEntry(drawn.entries[drawn.order[position]], drawn.plans);
  return html`<div class="read-log-item" style="top: ${position * ROW_HEIGHT}px"><span class="rl-date">${monthDay(date)}</span><span class="rl-book">${name}</span><span class="rl-amt">+${amount}${unit}</span><button type="button" class="del" data-logidx="${position}" title="删除" aria-label="删除">✕</button></div>`;
}

function drawRowsInView() {
  const list = byId('readLogList');
  const track = list?.querySelector('.rl-track');
  if (!track) return;
  const count = drawn.order.length;
  const top = Math.floor(list.scrollTop / ROW_HEIGHT);
  const inView = list.clientHeight > 0 ? Math.ceil(list.clientHeight / ROW_HEIGHT) + 1 : FALLBACK_ROWS;
  const first = Math.max(0, top - MARGIN_ROWS);
  const last = Math.min(count, top + inView + MARGIN_ROWS);
  const rows = [];
  for (let position = first; position < last; position++) rows.push(logRow(position));
  // Coming back to the tab usually finds the same rows in view: keeping them
  // spares a second layout.
  setMarkup(track, rows);
}

/** Fills the log list, latest date first; each delete button carries the row's
 *  position in that sorted list. The scroll position is kept, so a delete far
 *  down the list leaves the reader where they were. */
export function renderReadingLog() {
  const list = byId('readLogList');
  if (!list) return;
  const entries = Array.isArray(state.reading) ? state.reading : [];
  drawn = { entries, order: orderOf(entries), plans: indexPlans(state.readingPlans) };
  if (drawn.order.length === 0) {
    list.innerHTML = markup(html`<div class="empty">还没有记录</div>`);
    return;
  }
  let track = list.querySelector('.rl-track');
  if (!track) {
    list.innerHTML = markup(html`<div class="rl-track"></div>`);
    track = list.querySelector('.rl-track');
  }
  track.style.height = `${drawn.order.length * ROW_HEIGHT}px`;
  drawRowsInView();
}

/** Deletes the entry shown at a position of the sorted list: that very entry,
 *  not an earlier one that merely looks the same. */
export function deleteReadingEntry(position) {
  const entries = logList();
  const at = storedIndexOfRow(entries, position);
  if (at < 0) return;
  entries.splice(at, 1);
  logChanges++;
  persist('reading');
  renderReading();
}

/** Downloads the log as a UTF-8 CSV file with a byte order mark, so that
 *  spreadsheet programs read the Chinese text correctly. A saved file gets no
 *  message; one that could not be saved does. */
export async function exportReadingLog() {
  const entries = logList();
  if (entries.length === 0) {
    alert('没有记录可导出');
    return;
  }
  const csv = '\uFEFF' + readingCsv(entries, state.readingPlans);
  const saved = await downloadFile(readingCsvName(now()), new Blob([csv], { type: 'text/csv;charset=utf-8' }));
  if (!saved.ok) alert(downloadFailedMessage(saved));
}

/** Empties the log after confirmation. Plans are untouched, so books finished
 *  through the log stay finished. */
export function clearReadingLog() {
  if (logList().length === 0) {
    alert('没有记录可清空');
    return;
  }
  if (!confirm('确定清空全部阅读进度记录？\n（阅读计划不变，仅清空每日记录）')) return;
  state.reading = [];
  persist('reading');
  renderReading();
}

/** Start-up step: the form proposes today. */
export function setReadDateToday() {
  const field = byId('readDate');
  if (field) field.value = todayKey();
}

/** At a new day the form proposes the new date, unless the user has chosen
 *  another date than the one proposed or is in the field right now. */
export function followReadDate(previousDay) {
  const field = byId('readDate');
  if (field && field.value === previousDay && document.activeElement !== field) field.value = todayKey();
}

export function bindReadingLog() {
  byId('readForm')?.addEventListener('submit', (event) => {
    event.preventDefault();
    addReadingEntry();
  });
  byId('readBook')?.addEventListener('change', showReadHint);
  const list = byId('readLogList');
  list?.addEventListener('click', (event) => {
    const button = event.target.closest('.del[data-logidx]');
    if (button) deleteReadingEntry(Number(button.dataset.logidx));
  });
  list?.addEventListener('scroll', drawRowsInView, { passive: true });
  byId('exportReadLog')?.addEventListener('click', exportReadingLog);
  byId('clearReadLog')?.addEventListener('click', clearReadingLog);
}
