// The check-in calendar: one month of day cells, Monday first, each with its
// share of ticks and colour band, and what a tap on a day shows. Reads the
// holiday's figures, so a month costs a few dozen look-ups.
import { dateKeyOfDay, dayNumber, pad2, parseDateKey, weekdayName } from '../lib/calendar.js';
import { bandOf, dayMapOf, isTaskDone } from './checkin.js';
import { dayShare } from './holiday.js';
import { STANDING_TEXTS } from './milestones.js';

/** @typedef {import('./holiday.js').HolidayFigures} HolidayFigures */
/** @typedef {Map<string, { name: string, standing: 'achieved' | 'overdue' | 'open' }[]>} MilestoneDays */

/**
 * The month `offset` months after (before, when negative) the month holding
 * `todayKey`: { year, month } with month 1 to 12.
 * @param {string} todayKey
 * @param {number} offset
 */
export function shiftedMonth(todayKey, offset) {
  const today = parseDateKey(todayKey) ?? new Date(NaN);
  const first = new Date(today.getFullYear(), today.getMonth() + offset, 1);
  return { year: first.getFullYear(), month: first.getMonth() + 1 };
}

/**
 * "2026年8月".
 * @param {{ year: number, month: number }} shown
 */
export function monthTitle({ year, month }) {
  return `${year}年${month}月`;
}

/**
 * "8月5日" for 2026-08-05.
 * @param {string} key
 */
export function dayTitle(key) {
  return `${Number(key.slice(5, 7))}月${Number(key.slice(8, 10))}日`;
}

/** @type {Record<import('./holiday.js').DayState, string>} */
const STATE_TEXTS = { before: '假期还没开始', future: '还没到', none: '未打卡', checked: '' };

/**
 * @typedef {object} CalendarCell
 * @property {string} key
 * @property {number} date the day of the month
 * @property {import('./holiday.js').DayState} state
 * @property {'high' | 'mid' | 'low' | null} band only for a check-in day
 * @property {string} count "4/6" for a check-in day, else ''
 * @property {boolean} isToday
 * @property {number} milestones how many milestones fall on the day
 * @property {string} label what a screen reader says: "8月5日 完成 4/6"
 */

/**
 * The month's cells as weeks of seven, Monday first; days of the neighbouring
 * months are null.
 * @param {HolidayFigures} figures
 * @param {MilestoneDays} milestoneDays
 * @param {{ year: number, month: number }} shown
 * @returns {(CalendarCell | null)[][]}
 */
export function calendarMonth(figures, milestoneDays, { year, month }) {
  const first = /** @type {number} */ (dayNumber(`${year}-${pad2(month)}-01`));
  const length = new Date(year, month, 0).getDate();
  // Day 0 of the count, 1970-01-01, was a Thursday.
  const lead = (((first + 3) % 7) + 7) % 7;
  /** @type {(CalendarCell | null)[]} */
  const cells = Array.from({ length: lead }, () => null);
  for (let date = 1; date <= length; date++) {
    const day = first + date - 1;
    const key = dateKeyOfDay(day);
    const share = dayShare(figures, day);
    const checked = share.state === 'checked';
    const milestones = milestoneDays.get(key)?.length ?? 0;
    const isToday = day === figures.today;
    const stateText = checked ? `完成 ${share.done}/${share.possible}` : STATE_TEXTS[share.state];
    cells.push({
      key,
      date,
      state: share.state,
      band: checked ? bandOf(share.rate) : null,
      count: checked ? `${share.done}/${share.possible}` : '',
      isToday,
      milestones,
      label: `${dayTitle(key)}${isToday ? '（今天）' : ''} ${stateText}${milestones > 0 ? `，${milestones} 个里程碑` : ''}`,
    });
  }
  while (cells.length % 7 !== 0) cells.push(null);
  const weeks = [];
  for (let i = 0; i < cells.length; i += 7) weeks.push(cells.slice(i, i + 7));
  return weeks;
}

/**
 * What a tap on a day shows: its title ("8月5日 周三"), a summary line, the
 * tasks counted that day with their ticks (days of the holiday up to today),
 * and the milestones dated that day with their standing.
 * @param {HolidayFigures} figures
 * @param {unknown} taskCheck
 * @param {MilestoneDays} milestoneDays
 * @param {string} key
 */
export function dayDetail(figures, taskCheck, milestoneDays, key) {
  const day = dayNumber(key);
  const moment = parseDateKey(key);
  if (day === null || !moment) return null;
  const share = dayShare(figures, day);
  /** @type {Record<import('./holiday.js').DayState, string>} */
  const summaries = {
    checked: `完成 ${share.done}/${share.possible}（${share.rate}%）`,
    none: day === figures.today ? '今天还没打卡哦' : '这天没有打卡',
    future: '这天还没到',
    before: '假期还没开始',
  };
  const inHoliday = share.state === 'checked' || share.state === 'none';
  const map = dayMapOf(taskCheck, key);
  return {
    title: `${dayTitle(key)} ${weekdayName(moment)}`,
    summary: summaries[share.state],
    ticks: inHoliday
      ? figures.tasks.filter((task) => task.from <= day).map((task) => ({ emoji: task.emoji, name: task.name, done: isTaskDone(map, task.id) }))
      : [],
    milestones: (milestoneDays.get(key) ?? []).map((m) => ({ name: m.name, standing: m.standing, text: STANDING_TEXTS[m.standing] })),
  };
}
