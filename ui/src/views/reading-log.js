// The reading tab's log: the form that records a day's progress for a book,
// the list of all entries (newest date first) with delete, the CSV export and
// clearing the log.
import { todayKey } from '../lib/calendar.js';
import { now } from '../lib/clock.js';
import { html, setMarkup } from '../lib/html.js';
import { downloadFile, downloadFailedMessage } from '../lib/download.js';
import { memoOnRecords, state, update } from '../store/store.js';
import { fieldText, isPlainObject } from '../rules/fields.js';
import {
  addLogEntry,
  clearLog,
  deleteLogEntry,
  describeEntry,
  entryProblem,
  indexPlans,
  listOrder,
  monthDay,
  parseAmount,
  readHintText,
  readingCsv,
  readingCsvName,
} from '../rules/reading-log.js';

/** @param {string} id */
function byId(id) {
  return document.getElementById(id);
}

/** @param {string} id */
function field(id) {
  return /** @type {HTMLInputElement | HTMLSelectElement | null} */ (byId(id));
}

/** Records the form's entry after the checks; the form's own validation
 *  (required date, whole amount of at least 1) has run before this. */
export function addReadingEntry() {
  const bookId = field('readBook')?.value ?? '';
  const amountField = field('readAmount');
  const dateField = field('readDate');
  const problem = entryProblem(bookId, amountField?.value);
  if (problem) {
    alert(problem);
    return;
  }
  const entry = { bookId, date: dateField?.value || todayKey(), amount: parseAmount(amountField?.value) };
  update(['reading'], (records) => addLogEntry(records, entry));
  if (amountField) amountField.value = '';
  if (dateField) dateField.value = todayKey();
}

/** Shows the chosen book's unit and targets under the form; empties it for
 *  "选择书名". Only a change of the selector updates it. */
export function showReadHint() {
  const hint = byId('readHint');
  const id = field('readBook')?.value;
  if (!hint || id === undefined) return;
  const plans = Array.isArray(state.readingPlans) ? state.readingPlans : [];
  const plan = id === '' ? null : plans.find((p) => isPlainObject(p) && fieldText(p.id) === id);
  hint.textContent = plan ? readHintText(plan) : '';
}

// The list draws only the rows in view (plus a margin) over a track as tall
// as all rows together: a long holiday's log runs to thousands of entries, and
// building every row would take far longer than a frame. Rows therefore have
// one fixed height, the same as .read-log-item's in reading.css.
const ROW_HEIGHT = 38;
const MARGIN_ROWS = 12;
// Rows assumed in view while the list has no size yet (its tab not shown).
const FALLBACK_ROWS = 12;

/**
 * The list order and plan look-up of the last render, so scrolling can draw
 * further rows without sorting again. Replaced at every render.
 * @type {{ entries: unknown[], order: number[], plans: Map<unknown, Record<string, any>> }}
 */
let drawn = { entries: [], order: [], plans: new Map() };

// Ordering a ten-year log takes several milliseconds, so a render orders it
// again only when the log has changed since.
const orderOf = memoOnRecords(['reading'], (/** @type {unknown[]} */ entries) => listOrder(entries));

/** @param {number} position */
function logRow(position) {
  const { date, name, unit, amount } = describeEntry(drawn.entries[drawn.order[position]], drawn.plans);
  return html`<div class="read-log-item" style="top: ${position * ROW_HEIGHT}px"><span class="rl-date">${monthDay(date)}</span><span class="rl-book">${name}</span><span class="rl-amt">+${amount}${unit}</span><button type="button" class="del" data-logidx="${position}" data-parent-only="删除阅读记录" title="删除" aria-label="删除">✕</button></div>`;
}

function drawRowsInView() {
  const list = byId('readLogList');
  const track = list?.querySelector('.rl-track');
  if (!list || !track) return;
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
    setMarkup(list, html`<div class="empty">还没有记录</div>`);
    return;
  }
  let track = /** @type {HTMLElement | null} */ (list.querySelector('.rl-track'));
  if (!track) {
    setMarkup(list, html`<div class="rl-track"></div>`);
    track = /** @type {HTMLElement} */ (list.querySelector('.rl-track'));
  }
  track.style.height = `${drawn.order.length * ROW_HEIGHT}px`;
  drawRowsInView();
}

/** Downloads the log as a UTF-8 CSV file with a byte order mark, so that
 *  spreadsheet programs read the Chinese text correctly. A saved file gets no
 *  message; one that could not be saved does. */
export async function exportReadingLog() {
  const entries = Array.isArray(state.reading) ? state.reading : [];
  if (entries.length === 0) {
    alert('没有记录可导出');
    return;
  }
  const csv = '\uFEFF' + readingCsv(entries, state.readingPlans);
  const saved = await downloadFile(readingCsvName(now()), new Blob([csv], { type: 'text/csv;charset=utf-8' }));
  if (!saved.ok) alert(downloadFailedMessage(saved));
}

/** Empties the log after confirmation. */
export function clearReadingLog() {
  if (!Array.isArray(state.reading) || state.reading.length === 0) {
    alert('没有记录可清空');
    return;
  }
  if (!confirm('确定清空全部阅读进度记录？\n（阅读计划不变，仅清空每日记录）')) return;
  update(['reading'], (records) => clearLog(records));
}

/** Start-up step: the form proposes today. */
export function setReadDateToday() {
  const dateField = field('readDate');
  if (dateField) dateField.value = todayKey();
}

/**
 * At a new day the form proposes the new date, unless the user has chosen
 * another date than the one proposed or is in the field right now.
 * @param {string} previousDay
 */
export function followReadDate(previousDay) {
  const dateField = field('readDate');
  if (dateField && dateField.value === previousDay && document.activeElement !== dateField) dateField.value = todayKey();
}

export function bindReadingLog() {
  byId('readForm')?.addEventListener('submit', (event) => {
    event.preventDefault();
    addReadingEntry();
  });
  byId('readBook')?.addEventListener('change', showReadHint);
  const list = byId('readLogList');
  list?.addEventListener('click', (event) => {
    const button = event.target instanceof Element ? event.target.closest('.del[data-logidx]') : null;
    if (!(button instanceof HTMLElement)) return;
    const position = Number(button.dataset.logidx);
    update(['reading'], (records) => deleteLogEntry(records, position));
  });
  list?.addEventListener('scroll', drawRowsInView, { passive: true });
  byId('exportReadLog')?.addEventListener('click', exportReadingLog);
  byId('clearReadLog')?.addEventListener('click', clearReadingLog);
}
