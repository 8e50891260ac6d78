// The profile as the header shows it: the subtitle's pieces, the age and the
// day count since the planner was started.
import { daysBetween, parseDateKey } from '../lib/calendar.js';
import { fieldText, isPlainObject } from './fields.js';

/** The day the planner counts from when the profile names no start date. */
export const DEFAULT_START_DATE = '2026-08-01';

const BIRTHDAY = /^(\d{4})-(\d{1,2})-(\d{1,2})/;

/**
 * Full years from a birthday date key to a date key: a birthday later in the
 * year than today's date has not been reached yet. Undefined when the birthday
 * is not written as yyyy-mm-dd.
 * @param {unknown} birthday
 * @param {unknown} today
 * @returns {number | undefined}
 */
export function ageOn(birthday, today) {
  const b = BIRTHDAY.exec(String(birthday ?? ''));
  const t = BIRTHDAY.exec(String(today ?? ''));
  if (!b || !t) return undefined;
  const [by, bm, bd] = b.slice(1).map(Number);
  const [ty, tm, td] = t.slice(1).map(Number);
  const beforeBirthday = tm < bm || (tm === bm && td < bd);
  return ty - by - (beforeBirthday ? 1 : 0);
}

/**
 * The pieces of the profile subtitle in order (name, gender, age 岁, 始于 start
 * date with dots, stage), or null when there is no profile or no name.
 * @param {unknown} profile
 * @param {string} today
 * @returns {string[] | null}
 */
export function subtitleParts(profile, today) {
  if (!isPlainObject(profile)) return null;
  const name = fieldText(profile.name);
  if (name === '') return null;
  const parts = [name];
  const gender = fieldText(profile.gender);
  if (gender !== '') parts.push(gender);
  const birthday = fieldText(profile.birthday);
  if (birthday !== '') {
    const age = ageOn(birthday, today);
    // A birthday that is not a date gives no age rather than "NaN岁".
    if (age !== undefined) parts.push(age + '岁');
  }
  const startDate = fieldText(profile.startDate);
  if (startDate !== '') parts.push('始于' + startDate.replace(/-/g, '.'));
  const stage = fieldText(profile.stage);
  if (stage !== '') parts.push(stage);
  return parts;
}

/**
 * The date the day count starts from: the profile's start date, else the
 * default. A start date that is not a readable date key falls back too, so the
 * badge never shows NaN.
 * @param {unknown} profile
 * @returns {string}
 */
export function startDateOf(profile) {
  const startDate = isPlainObject(profile) ? fieldText(profile.startDate) : '';
  return startDate !== '' && parseDateKey(startDate) ? startDate : DEFAULT_START_DATE;
}

/**
 * Day number of `today` counted from `startDate`: the start date is day 1, the
 * day before it 0, earlier days negative.
 * @param {string} startDate
 * @param {string} today
 * @returns {number}
 */
export function dayCount(startDate, today) {
  return daysBetween(startDate, today) + 1;
}
