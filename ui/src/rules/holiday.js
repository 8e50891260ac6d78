// The holiday's check-in figures: each day's share of ticks, the days with
// check-ins, the streaks and each task's share over the holiday, all from one
// pass over the check-in record. The holiday runs from the profile's start
// date (the date the header's day count starts from) to today.
//
// Which tasks a day counts. The records keep no day on which a task was added
// or deleted, so:
// - a task counts from the holiday's start, except a task made in the
//   settings editor, whose id is "t" followed by the moment it was made in
//   milliseconds: it counts from the earlier of that moment's day and the
//   first day with an entry for it (an import can bring entries older than
//   the id), and never before the start;
// - a task no longer in the list drops out of every day, as on the week card:
//   nothing tells its name or when it went. Its entries still make their day
//   a check-in day.
// Day-map keys that name no calendar day (2026-02-30, 2026-8-5) are left out
// of every figure; the streak walks real dates and never meets them either.
import { dateKeyOf, dayNumber, parseDateKey } from '../lib/calendar.js';
import { completionRate, isCheckInDay, taskIdOf, taskRows } from './checkin.js';
import { fieldText, isPlainObject } from './fields.js';
import { startDateOf } from './profile.js';

/**
 * @typedef {object} TaskFigure
 * @property {string} id
 * @property {string} name
 * @property {string} emoji
 * @property {number} from the day number it counts from
 * @property {number} done days ticked from `from` to today
 * @property {number} possible days from `from` to today
 * @property {number} rate
 */
/**
 * @typedef {object} HolidayFigures
 * @property {string} start the holiday's first day (date key)
 * @property {number} startDay its day number
 * @property {string} todayKey
 * @property {number} today today's day number
 * @property {Map<number, { done: number, checkedIn: boolean }>} days the
 *   holiday's days so far that have a day map: the current tasks ticked, and
 *   whether it is a check-in day
 * @property {TaskFigure[]} tasks the current tasks, in list order
 * @property {number[]} counted the `from` day of every current task, sorted
 * @property {number} daysSoFar days from the start to today (0 before the start)
 * @property {number} checkInDays check-in days from the start to today
 * @property {number} currentStreak
 * @property {number} longestStreak
 */

const MADE_IN_EDITOR = /^t(\d+)$/;

/**
 * The holiday's first day: the profile's start date as the header counts it
 * (a missing or unreadable one falls back to the default), as a real date.
 * @param {unknown} profile
 */
export function holidayStart(profile) {
  // The header reads 2026-02-30 as 2026-03-02; so does the holiday.
  return dateKeyOf(/** @type {Date} */ (parseDateKey(startDateOf(profile))));
}

/**
 * The day a task was made in the settings editor, read from its id; null
 * for any other id.
 * @param {string} id
 */
function madeDayOf(id) {
  const made = MADE_IN_EDITOR.exec(id);
  if (!made) return null;
  const moment = new Date(Number(made[1]));
  return Number.isNaN(moment.getTime()) ? null : dayNumber(dateKeyOf(moment));
}

/**
 * The day number a task counts from (see the module's comment).
 * @param {string} id
 * @param {number} firstEntryDay the first day with an entry for it (Infinity: none)
 * @param {number} startDay the holiday's first day
 */
export function taskCountsFrom(id, firstEntryDay, startDay) {
  const madeDay = madeDayOf(id);
  if (madeDay === null) return startDay;
  return Math.max(startDay, Math.min(madeDay, firstEntryDay));
}

/**
 * The longest run of consecutive days among sorted day numbers.
 * @param {number[]} sortedDays
 */
export function longestRun(sortedDays) {
  let longest = 0;
  let run = 0;
  for (let i = 0; i < sortedDays.length; i++) {
    run = i > 0 && sortedDays[i] === sortedDays[i - 1] + 1 ? run + 1 : 1;
    if (run > longest) longest = run;
  }
  return longest;
}

/**
 * The streak as the week card counts it (consecutive check-in days up to
 * today, or up to yesterday while today has none), from the sorted check-in
 * days up to today.
 * @param {number[]} sortedDays
 * @param {number} today
 */
export function runEndingAt(sortedDays, today) {
  let i = sortedDays.length - 1;
  let expected = sortedDays[i] === today ? today : today - 1;
  let run = 0;
  while (i >= 0 && sortedDays[i] === expected) {
    run++;
    i--;
    expected--;
  }
  return run;
}

/**
 * The holiday's figures as of `todayKey`, from one pass over the check-in
 * record. The longest streak, like the current one, is not bounded by the
 * start date, so it is never shorter than the current streak.
 * @param {unknown} tasks
 * @param {unknown} taskCheck
 * @param {unknown} profile
 * @param {string} todayKey
 * @returns {HolidayFigures}
 */
export function holidayFigures(tasks, taskCheck, profile, todayKey) {
  const start = holidayStart(profile);
  const startDay = /** @type {number} */ (dayNumber(start));
  const today = dayNumber(todayKey) ?? startDay - 1;
  const rows = taskRows(tasks);
  const ids = rows.map(taskIdOf);
  // Each day map is walked once over its own entries; the current tasks are
  // found by id in a map. A list may name one id twice: both rows count.
  /** @type {Map<string, number[]>} */
  const rowsOfId = new Map();
  ids.forEach((id, i) => rowsOfId.set(id, [...(rowsOfId.get(id) ?? []), i]));
  const firstEntry = ids.map(() => Infinity);
  // The tasks made after the start, whose first entry may lie before it.
  const madeLater = ids.flatMap((id, i) => ((madeDayOf(id) ?? startDay) > startDay ? [i] : []));
  const ticked = ids.map(() => 0);
  /** @type {Map<number, { done: number, checkedIn: boolean }>} */
  const days = new Map();
  /** @type {number[]} */
  const checkInDaysToToday = [];
  let checkInDays = 0;

  for (const key of isPlainObject(taskCheck) ? Object.keys(taskCheck) : []) {
    const day = dayNumber(key);
    const map = /** @type {Record<string, unknown>} */ (taskCheck)[key];
    if (day === null || day > today || !isPlainObject(map)) continue;
    // Before the start only the streaks read a day, and only whether it is a
    // check-in day, and whether a task made later has an entry on it: years
    // of history cost a glance per day.
    if (day < startDay) {
      if (isCheckInDay(map)) checkInDaysToToday.push(day);
      for (const i of madeLater) if (Object.hasOwn(map, ids[i]) && day < firstEntry[i]) firstEntry[i] = day;
      continue;
    }
    let done = 0;
    let checkedIn = false;
    for (const id in map) {
      if (!Object.hasOwn(map, id)) continue;
      checkedIn = true;
      const indexes = rowsOfId.get(id);
      if (!indexes) continue;
      // Done means exactly true, as everywhere else (isTaskDone).
      const isDone = map[id] === true;
      for (const i of indexes) {
        if (day < firstEntry[i]) firstEntry[i] = day;
        if (!isDone) continue;
        done++;
        ticked[i]++;
      }
    }
    days.set(day, { done, checkedIn });
    if (checkedIn) {
      checkInDaysToToday.push(day);
      checkInDays++;
    }
  }
  checkInDaysToToday.sort((a, b) => a - b);

  const taskFigures = rows.map((task, i) => {
    const from = taskCountsFrom(ids[i], firstEntry[i], startDay);
    const possible = Math.max(0, today - from + 1);
    return {
      id: ids[i],
      name: fieldText(task.name),
      emoji: fieldText(task.emoji) || '✅',
      from,
      done: ticked[i],
      possible,
      rate: completionRate(ticked[i], possible),
    };
  });
  return {
    start,
    startDay,
    todayKey,
    today,
    days,
    tasks: taskFigures,
    counted: taskFigures.map((t) => t.from).sort((a, b) => a - b),
    daysSoFar: Math.max(0, today - startDay + 1),
    checkInDays,
    currentStreak: runEndingAt(checkInDaysToToday, today),
    longestStreak: longestRun(checkInDaysToToday),
  };
}

/**
 * How many of the current tasks count on a day.
 * @param {HolidayFigures} figures
 * @param {number} day
 */
export function tasksCountedOn(figures, day) {
  let n = 0;
  while (n < figures.counted.length && figures.counted[n] <= day) n++;
  return n;
}

/**
 * Where a day stands in the holiday: 'before' its start, 'future' after
 * today, 'checked' for a check-in day, 'none' for a day without one.
 * @typedef {'before' | 'future' | 'checked' | 'none'} DayState
 */

/**
 * One day's share: { state, done, possible, rate }. Only days from the start
 * to today have a share; the others report 0 of 0.
 * @param {HolidayFigures} figures
 * @param {number} day
 * @returns {{ state: DayState, done: number, possible: number, rate: number }}
 */
export function dayShare(figures, day) {
  if (day < figures.startDay) return { state: 'before', done: 0, possible: 0, rate: 0 };
  if (day > figures.today) return { state: 'future', done: 0, possible: 0, rate: 0 };
  const record = figures.days.get(day);
  const possible = tasksCountedOn(figures, day);
  const done = record ? record.done : 0;
  return { state: record?.checkedIn ? 'checked' : 'none', done, possible, rate: completionRate(done, possible) };
}

/**
 * The share of ticks over the days from `fromDay` to `toDay` that lie in the
 * holiday so far: { done, possible, rate }.
 * @param {HolidayFigures} figures
 * @param {number} fromDay
 * @param {number} toDay
 */
export function periodShare(figures, fromDay, toDay) {
  let done = 0;
  let possible = 0;
  for (let day = Math.max(fromDay, figures.startDay); day <= Math.min(toDay, figures.today); day++) {
    const share = dayShare(figures, day);
    done += share.done;
    possible += share.possible;
  }
  return { done, possible, rate: completionRate(done, possible) };
}

/**
 * This week's share so far: Monday (or the start, when later) to today.
 * @param {HolidayFigures} figures
 * @param {string} monday the week's Monday (date key)
 */
export function weekSoFar(figures, monday) {
  return periodShare(figures, dayNumber(monday) ?? figures.today + 1, figures.today);
}

