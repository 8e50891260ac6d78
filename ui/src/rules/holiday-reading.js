// Reading over the holiday, from one pass over the log: each day's reading in
// the last four weeks, each book's total since the holiday's start, and each
// book's reading this week (for the weekly report).
// Pages, chapters and minutes do not add up, so the days are summed per unit.
// Entries whose book has been deleted count nowhere (as on the reading tab),
// nor do entries dated after today or on no calendar day.
import { dateKeyOfDay, dayNumber } from '../lib/calendar.js';
import { asNumber, fieldText, isPlainObject } from './fields.js';
import { bookProgress, unitWord } from './reading.js';
import { indexPlans } from './reading-log.js';

export const RECENT_DAYS = 28;
const UNIT_ORDER = ['页', '章回', '分钟'];

/**
 * @typedef {object} HolidayReading
 * @property {string[]} recentDays the last four weeks' date keys, oldest first, today last
 * @property {{ unit: string, amounts: number[], total: number, daysRead: number, most: number }[]} units
 *   per unit found in those weeks (页, 章回, 分钟 in this order): the amount of each day
 * @property {{ name: string, unit: string, amount: number, target: number, percent: number }[]} books
 *   the books read since the start, in plan order: the amount read since then,
 *   and its share of the book's whole target
 * @property {{ name: string, unit: string, amount: number, days: number }[]} week
 *   the books read this week up to today, in plan order: the amount and the
 *   number of days read
 */

/**
 * @param {unknown} entries
 * @param {unknown} plans
 * @param {string} startKey
 * @param {string} mondayKey the Monday of today's week
 * @param {string} todayKey
 * @returns {HolidayReading}
 */
export function holidayReading(entries, plans, startKey, mondayKey, todayKey) {
  const today = dayNumber(todayKey);
  const start = dayNumber(startKey);
  const monday = dayNumber(mondayKey);
  if (today === null || start === null || monday === null) return { recentDays: [], units: [], books: [], week: [] };
  const firstRecent = today - RECENT_DAYS + 1;
  const index = indexPlans(plans);
  /** @type {Map<string, number[]>} */
  const recent = new Map();
  /** @type {Map<Record<string, any>, number>} */
  const perBook = new Map();
  /** @type {Map<Record<string, any>, { amount: number, days: Set<number> }>} */
  const thisWeek = new Map();
  for (const entry of Array.isArray(entries) ? entries : []) {
    if (!isPlainObject(entry)) continue;
    const plan = index.get(entry.bookId);
    const day = dayNumber(entry.date);
    if (!plan || day === null || day > today) continue;
    const amount = asNumber(entry.amount);
    if (day >= start) perBook.set(plan, (perBook.get(plan) ?? 0) + amount);
    if (day >= monday) {
      const tally = thisWeek.get(plan) ?? { amount: 0, days: new Set() };
      tally.amount += amount;
      tally.days.add(day);
      thisWeek.set(plan, tally);
    }
    if (day >= firstRecent) {
      const unit = unitWord(plan.mode);
      let amounts = recent.get(unit);
      if (!amounts) {
        amounts = new Array(RECENT_DAYS).fill(0);
        recent.set(unit, amounts);
      }
      amounts[day - firstRecent] += amount;
    }
  }
  const units = UNIT_ORDER.filter((unit) => recent.has(unit)).map((unit) => {
    const amounts = /** @type {number[]} */ (recent.get(unit));
    return {
      unit,
      amounts,
      total: amounts.reduce((sum, n) => sum + n, 0),
      daysRead: amounts.filter((n) => n > 0).length,
      most: Math.max(...amounts),
    };
  });
  const books = [];
  const week = [];
  for (const plan of index.values()) {
    const amount = perBook.get(plan) ?? 0;
    if (amount > 0) {
      const { target, percent, unit } = bookProgress(plan, { read: amount, earliest: '', latest: '' });
      books.push({ name: fieldText(plan.name), unit, amount, target, percent });
    }
    const tally = thisWeek.get(plan);
    if (tally && tally.amount > 0) week.push({ name: fieldText(plan.name), unit: unitWord(plan.mode), amount: tally.amount, days: tally.days.size });
  }
  return { recentDays: Array.from({ length: RECENT_DAYS }, (_, i) => dateKeyOfDay(firstRecent + i)), units, books, week };
}
