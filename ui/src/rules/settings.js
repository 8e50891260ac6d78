// The settings editor's rules: the options its rows and pickers offer (icons,
// day types, repeats, reading modes), the entries the add buttons make, the
// alarm editor's display order, reading what is typed into number and time
// fields, and where a floating picker opens.
import { dateKeyOf, pad2 } from '../lib/calendar.js';
import { now } from '../lib/clock.js';
import { fieldText, isPlainObject } from './fields.js';

const FAMILY = '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}'; // man ZWJ woman ZWJ girl
const VS16 = '\uFE0F'; // emoji presentation selector

/** The icons a routine row can take, in the order the icon picker shows them.
 *  The label is only a caption; a row stores the icon alone. */
export const ICONS = Object.freeze([
  ['🌅', '起床'], ['🛌', '睡觉'], ['😴', '午休'], ['🚿', '洗漱'], ['🍽' + VS16, '吃饭'],
  ['🍳', '早餐'], ['🍱', '午餐'], ['🍲', '晚餐'], ['📖', '晨读'], ['📚', '阅读'],
  ['✏' + VS16, '写作'], ['🔢', '口算'], ['🔤', '英语'], ['📝', '作业'], ['🧮', '数学'],
  ['🎨', '画画'], ['✂' + VS16, '手工'], ['🎵', '音乐'], ['🎹', '弹琴'], ['💃', '跳舞'],
  ['💪', '锻炼'], ['🏃', '跑步'], ['🤸', '跳绳'], ['🚴', '骑车'], ['🏀', '球类'],
  ['🏊', '游泳'], ['⛰' + VS16, '爬山'], ['🧸', '玩耍'], ['📺', '电视'], ['🎮', '游戏'],
  ['📱', '平板'], [FAMILY, '亲子'], ['🎬', '动画'], ['🧹', '家务'], ['🔬', '科学'],
  ['♟' + VS16, '围棋'], ['🖌' + VS16, '书法'], ['🚗', '出门'], ['💻', '电脑'], ['🎥', '视频'],
].map(([icon, label]) => Object.freeze({ icon, label })));

/** Day types: the stored value, the icon the row's button shows, the tooltip. */
export const DAY_TYPES = Object.freeze([
  Object.freeze({ value: '每天', icon: '📅', label: '每天' }),
  Object.freeze({ value: '工作日', icon: '💼', label: '工作日' }),
  Object.freeze({ value: '节假日', icon: '🎉', label: '节假日' }),
]);

/** Alarm repeats: the stored value, the icon, the tooltip. */
export const REPEATS = Object.freeze([
  Object.freeze({ value: 'daily', icon: '📅', label: '每天' }),
  Object.freeze({ value: 'weekday', icon: '💼', label: '工作日' }),
  Object.freeze({ value: 'weekend', icon: '🎉', label: '周末' }),
  Object.freeze({ value: 'once', icon: '1' + VS16 + '\u20E3', label: '单次' }),
]);

/**
 * The day type a routine row's `day` stands for: 每天 when absent or unknown.
 * @param {unknown} day
 */
export function dayTypeOf(day) {
  return DAY_TYPES.find((d) => d.value === day) ?? DAY_TYPES[0];
}

/**
 * The repeat an alarm's `repeat` stands for: daily when absent or unknown.
 * @param {unknown} repeat
 */
export function repeatOf(repeat) {
  return REPEATS.find((r) => r.value === repeat) ?? REPEATS[0];
}

/** Reading-plan modes: the stored value and the list's label. */
export const READING_MODES = Object.freeze([
  Object.freeze({ value: 'pages', label: '页' }),
  Object.freeze({ value: 'chapters', label: '章回' }),
  Object.freeze({ value: 'time', label: '分钟' }),
]);

/**
 * The mode a reading plan's list shows: its own when it is one of the three,
 * else the first.
 * @param {unknown} mode
 */
export function readingModeOf(mode) {
  return READING_MODES.find((m) => m.value === mode) ?? READING_MODES[0];
}

/**
 * What an amount field shows: nothing for 0 or a missing value, otherwise
 * the stored value unchanged (a negative total keeps its sign).
 * @param {unknown} value
 */
export function amountText(value) {
  return value === 0 ? '' : fieldText(value);
}

const EDGE = 8;
const GAP = 6;

/**
 * Where a picker opens: below its anchor, kept 8 px inside the viewport
 * horizontally, and above the anchor when there is no room below. The
 * alarm-time picker (`clampTop`) is also kept 8 px below the top edge.
 * `anchor` is a rectangle {left, top, bottom}; sizes are viewport pixels.
 * @param {{ left: number, top: number, bottom: number }} anchor
 * @param {{ width: number, height: number }} size
 * @param {{ width: number, height: number }} viewport
 * @param {{ clampTop?: boolean }} [options]
 */
export function pickerPosition(anchor, size, viewport, { clampTop = false } = {}) {
  let top = anchor.bottom + GAP;
  let left = anchor.left;
  if (left + size.width > viewport.width - EDGE) left = viewport.width - size.width - EDGE;
  if (left < EDGE) left = EDGE;
  if (top + size.height > viewport.height - EDGE) top = anchor.top - size.height - GAP;
  if (clampTop && top < EDGE) top = EDGE;
  return { left, top };
}

const CLOCK_24H = /^([01]\d|2[0-3]):[0-5]\d$/;
const TYPED_CLOCK = /^(\d{1,2}):(\d{2})$|^(\d{1,2})(\d{2})$/;

/**
 * A time typed into a picker's field as HH:MM: "0730", "730", "7:30" and
 * "07:30" all give "07:30" (full-width digits and colon as an input method
 * types them are read too). Blank gives "", anything else null.
 * @param {unknown} text
 * @returns {string | null}
 */
export function readTypedTime(text) {
  const typed = String(text ?? '')
    .trim()
    .replace(/[０-９]/g, (digit) => String.fromCharCode(digit.charCodeAt(0) - 0xfee0))
    .replace(/：/g, ':');
  if (typed === '') return '';
  const m = TYPED_CLOCK.exec(typed);
  if (!m) return null;
  const hours = Number(m[1] ?? m[3]);
  const minutes = Number(m[2] ?? m[4]);
  if (hours > 23 || minutes > 59) return null;
  return pad2(hours) + ':' + pad2(minutes);
}

/**
 * A routine time split for the range picker: the pieces before and after the
 * first "-", each empty unless it is a valid 24-hour HH:MM time.
 * @param {unknown} time
 */
export function splitTimeRange(time) {
  const pieces = String(time ?? '').split('-');
  const valid = (/** @type {string | undefined} */ piece) => (piece !== undefined && CLOCK_24H.test(piece.trim()) ? piece.trim() : '');
  return { start: valid(pieces[0]), end: valid(pieces[1]) };
}

export const END_NOT_LATER = '结束时间不能早于或等于开始时间';
export const START_MISSING = '请先选择开始时间';

/**
 * The routine time the range picker confirms: { time } or { error } with the
 * message to show. An end must be later than the start (a range across
 * midnight can only be typed), and an end needs a start.
 * @param {string} start
 * @param {string} end
 * @returns {{ time: string, error?: undefined } | { error: string, time?: undefined }}
 */
export function timeRangeResult(start, end) {
  if (start && end && end <= start) return { error: END_NOT_LATER };
  if (!start && end) return { error: START_MISSING };
  return { time: end ? start + '-' + end : start };
}

/**
 * The leading whole number of a text read in base 10, or 0 when the text does
 * not begin with one: "30页" → 30, "3.7" → 3, "-200" → -200, "三十" and "" → 0.
 * @param {unknown} text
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
 * @param {unknown} alarms
 * @returns {number[]}
 */
export function alarmDisplayOrder(alarms) {
  const list = Array.isArray(alarms) ? alarms : [];
  const timeOf = (/** @type {number} */ i) => fieldText(isPlainObject(list[i]) ? list[i].time : '');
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

/**
 * A new task. Its id ("t" + milliseconds) keys its check-in marks for good.
 * @param {Date} [moment]
 */
export function newTask(moment = now()) {
  return { id: 't' + moment.getTime(), name: '', target: '', emoji: '✅' };
}

/**
 * @param {Date} [moment]
 */
export function newMilestone(moment = now()) {
  return { date: dateKeyOf(moment), name: '新里程碑' };
}

/**
 * A new reading plan. Its id ("book" + milliseconds) keys its log entries for
 * good; `daily` and `total` arrive with the next read of the form.
 * @param {Date} [moment]
 */
export function newReadingPlan(moment = now()) {
  return { id: 'book' + moment.getTime(), name: '', mode: 'pages', startDate: dateKeyOf(moment) };
}

/**
 * The entry at `i` ready to be written into; a damaged entry (not an object)
 * becomes an empty one first. Null when the index names no entry.
 * @param {unknown} list
 * @param {number} i
 * @returns {Record<string, any> | null}
 */
export function writableEntry(list, i) {
  if (!Array.isArray(list) || !Number.isInteger(i) || i < 0 || i >= list.length) return null;
  if (!isPlainObject(list[i])) list[i] = {};
  return list[i];
}


const DRAFT_LISTS = ['schedule', 'tasks', 'alarms', 'shortTermMilestones', 'readingPlans'];

/**
 * The draft with an object profile and a list in every list member, so that a
 * draft made from damaged or imported records can be edited.
 * @template {Record<string, any>} D
 * @param {D} draft
 * @returns {D}
 */
export function editableDraft(draft) {
  /** @type {Record<string, any>} */
  const members = draft;
  if (!isPlainObject(members.profile)) members.profile = {};
  for (const name of DRAFT_LISTS) if (!Array.isArray(members[name])) members[name] = [];
  return draft;
}

/**
 * The index a row or field names in `list`, or -1 when it names no entry.
 * @param {unknown[]} list
 * @param {unknown} value
 */
export function indexIn(list, value) {
  const i = Number(value);
  return Number.isInteger(i) && i >= 0 && i < list.length && String(value).trim() !== '' ? i : -1;
}

/**
 * The entry at `i` as an object to read fields from (an empty one for a
 * damaged entry).
 * @param {unknown[]} list
 * @param {number} i
 * @returns {Record<string, any>}
 */
export function entryOf(list, i) {
  const entry = list[i];
  return isPlainObject(entry) ? entry : {};
}

/**
 * Writes a reading-plan field as the editor reads it: the leading whole
 * number (or 0) for the amounts, the text for the others.
 * @param {Record<string, any>} plan
 * @param {string} field
 * @param {string} value
 */
export function writePlanField(plan, field, value) {
  plan[field] = field === 'daily' || field === 'total' ? leadingWholeNumber(value) : value;
}

/**
 * True for a valid 24-hour HH:MM time.
 * @param {unknown} text
 */
export function isClockTime(text) {
  return CLOCK_24H.test(String(text ?? ''));
}
