// The reading log: entries are kept in the order they were added and never
// merged; the list shows them latest date first and only sorts a copy, so a
// row's position is a position in that copy. Also the CSV export's text and
// the checks of the entry form.
import { pad2 } from '../lib/calendar.js';
import { asNumber, fieldText, isPlainObject } from './fields.js';
import { targetsLine, unitWord } from './reading.js';

/**
 * The first plan for every id, so that a log entry finds its book in one
 * look-up; finished plans are included.
 * @param {unknown} plans
 * @returns {Map<unknown, Record<string, any>>}
 */
export function indexPlans(plans) {
  const index = new Map();
  for (const plan of Array.isArray(plans) ? plans : []) {
    if (isPlainObject(plan) && !index.has(plan.id)) index.set(plan.id, plan);
  }
  return index;
}

/**
 * The stored positions of the log's entries in list order: by date text,
 * latest first; entries of one date keep the order they were added in.
 * @param {unknown} entries
 * @returns {number[]}
 */
export function listOrder(entries) {
  if (!Array.isArray(entries)) return [];
  // A holiday's log has thousands of entries but only some hundred dates:
  // grouping by date in one pass and sorting the dates alone is much quicker
  // than sorting the entries.
  const byDate = new Map();
  entries.forEach((entry, index) => {
    const date = fieldText(isPlainObject(entry) ? entry.date : '');
    const group = byDate.get(date);
    if (group) group.push(index);
    else byDate.set(date, [index]);
  });
  const dates = [...byDate.keys()].sort((a, b) => (a < b ? 1 : a > b ? -1 : 0));
  const order = [];
  for (const date of dates) for (const index of byDate.get(date)) order.push(index);
  return order;
}

/**
 * A copy of the log in list order (see `listOrder`).
 * @param {unknown[]} entries
 */
export function sortedLog(entries) {
  return listOrder(entries).map((index) => entries[index]);
}

/**
 * The stored position of the entry shown at a row of the list, or -1. Rows
 * that look the same are told apart by where they stand, so a delete always
 * removes the very entry whose button was pressed.
 * @param {unknown[]} entries
 * @param {number} row
 */
export function storedIndexOfRow(entries, row) {
  const order = listOrder(entries);
  return Number.isInteger(row) && row >= 0 && row < order.length ? order[row] : -1;
}

/**
 * What a log entry shows: its date, its book's name (or "未知书(id)" when no
 * plan has that id), the book's unit word ('' for an unknown book) and the
 * amount (0 when missing).
 * @param {unknown} entry
 * @param {Map<unknown, Record<string, any>>} planIndex
 */
export function describeEntry(entry, planIndex) {
  const e = isPlainObject(entry) ? entry : {};
  const plan = planIndex.get(e.bookId);
  return {
    date: fieldText(e.date),
    name: plan ? fieldText(plan.name) : `未知书(${fieldText(e.bookId)})`,
    unit: plan ? unitWord(plan.mode) : '',
    amount: asNumber(e.amount),
  };
}

/**
 * 2026-08-03 shows as 08-03.
 * @param {string} dateKey
 */
export function monthDay(dateKey) {
  return dateKey.replace(/^\d{4}-/, '');
}

/**
 * @param {unknown} value
 */
function csvField(value) {
  const text = String(value);
  return text.includes('"') ? `"${text.replace(/"/g, '""')}"` : `"${text}"`;
}

/**
 * The log as CSV text (without the byte order mark): a header row, then one
 * row per entry in list order, every field quoted, rows joined by a line feed
 * with none after the last.
 * @param {unknown[]} entries
 * @param {unknown} plans
 */
export function readingCsv(entries, plans) {
  const index = indexPlans(plans);
  const lines = ['"日期","书名","计量","当日进度"'];
  for (const entry of sortedLog(entries)) {
    const { date, name, unit, amount } = describeEntry(entry, index);
    lines.push(`${csvField(date)},${csvField(name)},${csvField(unit)},${csvField(amount)}`);
  }
  return lines.join('\n');
}

/**
 * "阅读记录_" + the moment's UTC date as yyyymmdd + ".csv". The UTC date is the
 * rule, so early in the morning east of Greenwich the name carries yesterday.
 * @param {Date} moment
 */
export function readingCsvName(moment) {
  const ymd = `${moment.getUTCFullYear()}${pad2(moment.getUTCMonth() + 1)}${pad2(moment.getUTCDate())}`;
  return `阅读记录_${ymd}.csv`;
}

/**
 * The amount field read as a base-10 whole number, 0 when unreadable.
 * @param {unknown} text
 */
export function parseAmount(text) {
  const n = parseInt(String(text ?? ''), 10);
  return Number.isNaN(n) ? 0 : n;
}

/**
 * The message that refuses an entry, or '' when it may be recorded. The book
 * comes first: without plans there is nothing to record against.
 * @param {string} bookId
 * @param {unknown} amountText
 */
export function entryProblem(bookId, amountText) {
  if (!bookId) return '请先在设置页添加阅读计划，并选择书名';
  if (!(parseAmount(amountText) > 0)) return '请填写今天的进度';
  return '';
}

/**
 * "计量单位：页 · 每日目标 15页 · 总目标 200页".
 * @param {Record<string, any>} plan
 */
export function readHintText(plan) {
  const unit = unitWord(plan.mode);
  return `计量单位：${unit} · ${targetsLine(plan, unit)}`;
}

/**
 * Appends an entry to the log.
 * @param {{ reading: unknown }} records
 * @param {{ bookId: string, date: string, amount: number }} entry
 */
export function addLogEntry(records, entry) {
  const log = Array.isArray(records.reading) ? records.reading : (records.reading = []);
  log.push(entry);
  return entry;
}

/**
 * Deletes the entry shown at a position of the sorted list: that very entry,
 * not an earlier one that merely looks the same. Null when the position shows
 * no entry.
 * @param {{ reading: unknown }} records
 * @param {number} position
 */
export function deleteLogEntry(records, position) {
  if (!Array.isArray(records.reading)) return null;
  const at = storedIndexOfRow(records.reading, position);
  if (at < 0) return null;
  return records.reading.splice(at, 1)[0];
}

/**
 * Empties the log. Plans are untouched, so books finished through the log
 * stay finished.
 * @param {{ reading: unknown }} records
 */
export function clearLog(records) {
  records.reading = [];
  return true;
}
