// Daily check-in and the week's figures. A day map maps task ids to a
// boolean: ticking stores true, unticking false and keeps the key, and only
// "重置今日" removes a whole day map, today's and no other. The week runs Monday
// to Sunday, and the days still to come count in the denominator, so a Monday
// with everything ticked reads 14%.
import { parseDateKey, currentWeek, addDaysToKey } from '../lib/calendar.js';
import { isPlainObject } from './fields.js';

export const WEEKDAY_LABELS = ['一', '二', '三', '四', '五', '六', '日'];

export const BAND_GREEN = '#10b981';
export const BAND_RED = '#ef4444';

/**
 * The tasks worth listing and counting: rows that are objects. Damaged rows
 * (null, numbers, lists) from storage or an import are left out everywhere.
 * @param {unknown} tasks
 * @returns {Record<string, any>[]}
 */
export function taskRows(tasks) {
  return Array.isArray(tasks) ? tasks.filter(isPlainObject) : [];
}

/**
 * A task's id as the text used for keys in a day map.
 * @param {Record<string, any>} task
 */
export function taskIdOf(task) {
  return String(task.id ?? '');
}

/**
 * The day map stored under a date key, or null when there is none (or what
 * is stored there is not a map).
 * @param {unknown} taskCheck
 * @param {string} dateKey
 * @returns {Record<string, any> | null}
 */
export function dayMapOf(taskCheck, dateKey) {
  if (!isPlainObject(taskCheck) || !Object.hasOwn(taskCheck, dateKey)) return null;
  const map = taskCheck[dateKey];
  return isPlainObject(map) ? map : null;
}

/**
 * A check-in day is a date whose day map holds at least one entry, whatever
 * its values: a tick taken back still counts, and so do entries of tasks that
 * have since been deleted.
 * @param {unknown} dayMap
 */
export function isCheckInDay(dayMap) {
  if (!isPlainObject(dayMap)) return false;
  for (const key in dayMap) if (Object.hasOwn(dayMap, key)) return true;
  return false;
}

/**
 * A task is done on a day when its entry in that day's map is exactly true.
 * @param {unknown} dayMap
 * @param {string} id
 */
export function isTaskDone(dayMap, id) {
  return isPlainObject(dayMap) && Object.hasOwn(dayMap, id) && dayMap[id] === true;
}

/**
 * done / possible as a whole percentage, halves rounded up; 0 with nothing possible.
 * @param {number} done
 * @param {number} possible
 */
export function completionRate(done, possible) {
  if (!(possible > 0)) return 0;
  // done * 100 is an exact integer, so a true half stays a half after the one
  // division and Math.round lifts it.
  return Math.round((done * 100) / possible);
}

/**
 * The band of a rounded rate: 'high' from 80, 'mid' from 60, 'low' below.
 * @param {number} rate
 * @returns {'high' | 'mid' | 'low'}
 */
export function bandOf(rate) {
  if (rate >= 80) return 'high';
  if (rate >= 60) return 'mid';
  return 'low';
}

/**
 * The colour band of a rounded rate: green from 80, the theme's accent from
 * 60, red below.
 * @param {number} rate
 * @param {string} accent
 */
export function bandColor(rate, accent) {
  const band = bandOf(rate);
  if (band === 'high') return BAND_GREEN;
  if (band === 'mid') return accent;
  return BAND_RED;
}

/**
 * "8.3" for 2026-08-03: month and day without leading zeros.
 * @param {string} dateKey
 */
export function shortDayLabel(dateKey) {
  const d = parseDateKey(dateKey);
  return d ? `${d.getMonth() + 1}.${d.getDate()}` : '';
}

/**
 * The week's figures for the Monday-to-Sunday week holding `today` (a date key).
 * Only the current task list counts: a task added mid-week raises every day's
 * possible, past days included, and a deleted task drops out of every day.
 * Returns { days, done, possible, checkInDays, rate }, each day being
 * { key, label, short, done, possible, checkedIn, isToday, future, rate }.
 * @param {unknown} tasks
 * @param {unknown} taskCheck
 * @param {string} today
 */
export function weekFigures(tasks, taskCheck, today) {
  const rows = taskRows(tasks);
  const ids = rows.map(taskIdOf);
  const start = parseDateKey(today);
  const monday = start ? currentWeek(start).monday : null;
  const days = [];
  let done = 0;
  let checkInDays = 0;
  for (let i = 0; i < 7; i++) {
    const key = monday ? addDaysToKey(monday, i) : '';
    const map = dayMapOf(taskCheck, key);
    let dayDone = 0;
    for (const id of ids) if (isTaskDone(map, id)) dayDone++;
    const checkedIn = isCheckInDay(map);
    days.push({
      key,
      label: WEEKDAY_LABELS[i],
      short: shortDayLabel(key),
      done: dayDone,
      possible: ids.length,
      checkedIn,
      isToday: key === today,
      future: key > today,
      rate: completionRate(dayDone, ids.length),
    });
    done += dayDone;
    if (checkedIn) checkInDays++;
  }
  const possible = ids.length * 7;
  return { days, done, possible, checkInDays, rate: completionRate(done, possible) };
}

/**
 * Consecutive check-in days up to today. A day without ticks does not break
 * the streak while it is still today, so the walk starts at yesterday then.
 * The walk has no limit: it steps back one calendar day at a time with one
 * direct look-up per day, so ten years of history cost a single short pass.
 * @param {unknown} taskCheck
 * @param {string} today
 */
export function streakDays(taskCheck, today) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(today ?? ''));
  if (!m || !isPlainObject(taskCheck)) return 0;
  // Plain calendar arithmetic on year, month and day: no Date per step, and no
  // time zone or daylight-saving change can skip or repeat a date.
  let year = Number(m[1]);
  let month = Number(m[2]);
  let day = Number(m[3]);
  let prefix = `${m[1]}-${m[2]}-`;
  const stepBack = () => {
    if (--day > 0) return;
    if (--month === 0) {
      month = 12;
      year--;
    }
    day = new Date(year, month, 0).getDate(); // the month's last day
    prefix = `${year}-${month < 10 ? '0' + month : month}-`;
  };
  const isCheckIn = () => {
    const map = taskCheck[prefix + (day < 10 ? '0' + day : day)];
    return map !== undefined && isCheckInDay(map);
  };
  if (!isCheckIn()) stepBack();
  let count = 0;
  while (isCheckIn()) {
    count++;
    stepBack();
  }
  return count;
}

/**
 * Today's ticked count among the current tasks, and the number of tasks.
 * @param {unknown} tasks
 * @param {unknown} taskCheck
 * @param {string} today
 */
export function todayCount(tasks, taskCheck, today) {
  const rows = taskRows(tasks);
  const todayMap = dayMapOf(taskCheck, today);
  return { done: rows.filter((task) => isTaskDone(todayMap, taskIdOf(task))).length, total: rows.length };
}

/**
 * Records a tick (true) or an untick (false) of task `id` on `today` in the
 * check-in record, making the day's map when there is none.
 * @param {{ taskCheck: any }} records
 * @param {string} today
 * @param {string} id
 * @param {boolean} ticked
 */
export function tickTask(records, today, id, ticked) {
  if (!isPlainObject(records.taskCheck)) records.taskCheck = {};
  if (!dayMapOf(records.taskCheck, today)) records.taskCheck[today] = {};
  records.taskCheck[today][id] = ticked;
  return ticked;
}

/**
 * Removes today's day map; other days stay. Null when today has none, so
 * nothing is written and storage stays as it was.
 * @param {{ taskCheck: any }} records
 * @param {string} today
 * @returns {true | null}
 */
export function resetDay(records, today) {
  if (!isPlainObject(records.taskCheck) || !Object.hasOwn(records.taskCheck, today)) return null;
  delete records.taskCheck[today];
  return true;
}

/**
 * Puts back the day map that "重置今日" removed (its 撤销). Ticks made on
 * that day since the reset are newer and win over the ones put back.
 * @param {{ taskCheck: any }} records
 * @param {string} day
 * @param {unknown} removed what was stored under the day before the reset
 * @returns {true}
 */
export function restoreDay(records, day, removed) {
  if (!isPlainObject(records.taskCheck)) records.taskCheck = {};
  const since = dayMapOf(records.taskCheck, day);
  records.taskCheck[day] = since && isPlainObject(removed) ? { ...removed, ...since } : (since ?? removed);
  return true;
}
