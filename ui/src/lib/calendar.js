// Calendar and time-of-day helpers. Everything follows the device's local clock
// and time zone; a date key (yyyy-mm-dd) read as a moment is local midnight.
import { now } from './clock.js';

export const WEEKDAY_NAMES = ['周日', '周一', '周二', '周三', '周四', '周五', '周六'];
const DAY_MS = 86400000;

/**
 * "7" -> "07"; numbers of two digits stay as they are.
 * @param {number} n
 */
export function pad2(n) {
  return n < 10 ? '0' + n : String(n);
}

/**
 * The local date of a moment as yyyy-mm-dd.
 * @param {Date} moment
 */
export function dateKeyOf(moment) {
  return `${moment.getFullYear()}-${pad2(moment.getMonth() + 1)}-${pad2(moment.getDate())}`;
}

export function todayKey() {
  return dateKeyOf(now());
}

/**
 * Local midnight of a date key, or null when the text is not yyyy-mm-dd.
 * @param {unknown} key
 * @returns {Date | null}
 */
export function parseDateKey(key) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(key ?? ''));
  return m ? new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3])) : null;
}

/**
 * The date key `days` calendar days after (or before) a date key; an
 * unreadable key gives NaN-NaN-NaN, as arithmetic on an invalid date does.
 * @param {string} key
 * @param {number} days
 */
export function addDaysToKey(key, days) {
  const d = parseDateKey(key) ?? new Date(NaN);
  d.setDate(d.getDate() + days);
  return dateKeyOf(d);
}

/**
 * Whole local calendar days from one date key to another (rounded, so a
 * daylight-saving change in between does not shift the count); NaN when
 * either key is unreadable.
 * @param {string} fromKey
 * @param {string} toKey
 */
export function daysBetween(fromKey, toKey) {
  const from = parseDateKey(fromKey);
  const to = parseDateKey(toKey);
  return from && to ? Math.round((to.getTime() - from.getTime()) / DAY_MS) : NaN;
}

/**
 * @param {Date} [moment]
 */
export function weekdayName(moment = now()) {
  return WEEKDAY_NAMES[moment.getDay()];
}

/**
 * 工作日 is Monday to Friday, 节假日 the weekend (there are no public holidays);
 * every other text, empty or unknown, applies every day.
 * @param {unknown} dayType
 * @param {Date} [moment]
 */
export function isDayTypeToday(dayType, moment = now()) {
  const wd = moment.getDay();
  if (dayType === '工作日') return wd >= 1 && wd <= 5;
  if (dayType === '节假日') return wd === 0 || wd === 6;
  return true;
}

/**
 * The week runs Monday to Sunday, so on a Sunday it ends today.
 * @param {Date} [moment]
 */
export function currentWeek(moment = now()) {
  const d = moment.getDay() === 0 ? 7 : moment.getDay();
  const monday = new Date(moment.getFullYear(), moment.getMonth(), moment.getDate() - (d - 1));
  const sunday = new Date(moment.getFullYear(), moment.getMonth(), moment.getDate() + (7 - d));
  return { monday: dateKeyOf(monday), sunday: dateKeyOf(sunday) };
}

/**
 * @param {Date} [moment]
 */
export function nowHHMM(moment = now()) {
  return `${pad2(moment.getHours())}:${pad2(moment.getMinutes())}`;
}

/**
 * @param {Date} [moment]
 */
export function nowHHMMSS(moment = now()) {
  return `${nowHHMM(moment)}:${pad2(moment.getSeconds())}`;
}

/**
 * Minutes since midnight of "H:MM" or "HH:MM"; undefined for anything else.
 * The parts are not range-checked (9:75 gives 615).
 * @param {unknown} text
 * @returns {number | undefined}
 */
export function parseClock(text) {
  const m = /^(\d{1,2}):(\d{2})$/.exec(String(text ?? '').trim());
  return m ? Number(m[1]) * 60 + Number(m[2]) : undefined;
}

/**
 * Length of "HH:MM-HH:MM" in minutes, across midnight when the end is earlier;
 * 0 for a single time, an unreadable text or equal ends.
 * @param {unknown} text
 */
export function rangeMinutes(text) {
  if (!text) return 0;
  const parts = String(text).split('-');
  if (parts.length !== 2) return 0;
  const start = parseClock(parts[0]);
  const end = parseClock(parts[1]);
  if (start === undefined || end === undefined) return 0;
  const diff = end - start;
  return diff < 0 ? diff + 1440 : diff;
}

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

/**
 * The number written by `length` digits of `text` from `at`, or -1 when one
 * of them is not a digit.
 * @param {string} text
 * @param {number} at
 * @param {number} length
 */
function digitsAt(text, at, length) {
  let n = 0;
  for (let i = at; i < at + length; i++) {
    const digit = text.charCodeAt(i) - 48;
    if (digit < 0 || digit > 9) return -1;
    n = n * 10 + digit;
  }
  return n;
}

/**
 * Whole days since 1970-01-01 of a date key that names a real calendar date;
 * null for anything else (2026-02-30, 2026-8-5, a damaged key, a year before
 * 1000). Counted on the calendar alone, so no time zone or daylight-saving
 * change can move a day; and without a Date, since a holiday's figures read
 * thousands of keys at a time.
 * @param {unknown} key
 * @returns {number | null}
 */
export function dayNumber(key) {
  if (typeof key !== 'string' || key.length !== 10 || key[4] !== '-' || key[7] !== '-') return null;
  const year = digitsAt(key, 0, 4);
  const month = digitsAt(key, 5, 2);
  const day = digitsAt(key, 8, 2);
  if (year < 1000 || month < 1 || month > 12 || day < 1) return null;
  const leap = year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0);
  if (day > (month === 2 && leap ? 29 : MONTH_DAYS[month - 1])) return null;
  // Days from the civil calendar, counting years from March so that the leap
  // day falls at a year's end.
  const y = month <= 2 ? year - 1 : year;
  const era = Math.floor(y / 400);
  const yearOfEra = y - era * 400;
  const dayOfYear = Math.floor((153 * ((month + 9) % 12) + 2) / 5) + day - 1;
  const dayOfEra = yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

/**
 * The date key of a day number (see `dayNumber`).
 * @param {number} n
 */
export function dateKeyOfDay(n) {
  const d = new Date(n * DAY_MS);
  return `${d.getUTCFullYear()}-${pad2(d.getUTCMonth() + 1)}-${pad2(d.getUTCDate())}`;
}
