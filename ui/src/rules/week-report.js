// The weekly report for the parent, as texts for the print sheet: the week's
// days with their shares, each task's ticks, the week's reading, the week's
// milestones and the streaks. It counts as the holiday overview does: a day
// counts the tasks that existed on it, and only days of the holiday up to
// today count at all.
import { currentWeek, dateKeyOfDay, dayNumber, parseDateKey } from '../lib/calendar.js';
import { WEEKDAY_LABELS, dayMapOf, isTaskDone, shortDayLabel } from './checkin.js';
import { dayShare, weekSoFar } from './holiday.js';
import { STANDING_TEXTS, milestoneStanding, orderedMilestones } from './milestones.js';
import { printName } from './print.js';

/** @typedef {import('./holiday.js').HolidayFigures} HolidayFigures */
/** @typedef {import('./holiday-reading.js').HolidayReading} HolidayReading */

/**
 * @typedef {object} ReportTable
 * @property {string} heading
 * @property {string[]} columns
 * @property {string[][]} rows
 * @property {string[][]} foot rows under the body (the days' totals)
 * @property {string} empty shown instead of the table when it has no rows
 */

export const DONE_MARK = '✓';
export const MISSED_MARK = '○';
export const NOT_COUNTED_MARK = '—';

/**
 * The report of the week holding `todayKey`: { title, lines, tables }.
 * @param {{ profile: unknown, taskCheck: unknown, shortTermMilestones: unknown, milestoneDone: unknown }} records
 * @param {HolidayFigures} figures
 * @param {HolidayReading} reading
 * @param {string} todayKey
 */
export function weekReport(records, figures, reading, todayKey) {
  const { monday, sunday } = currentWeek(parseDateKey(todayKey) ?? new Date(NaN));
  const mondayDay = dayNumber(monday) ?? figures.today;
  const days = WEEKDAY_LABELS.map((label, i) => {
    const day = mondayDay + i;
    const key = dateKeyOfDay(day);
    const share = dayShare(figures, day);
    return { day, key, heading: `${label} ${shortDayLabel(key)}`, share, counted: share.state === 'checked' || share.state === 'none' };
  });

  const taskRows = figures.tasks.map((task) => {
    let done = 0;
    let possible = 0;
    const marks = days.map(({ day, key, counted }) => {
      if (!counted || task.from > day) return NOT_COUNTED_MARK;
      possible++;
      if (!isTaskDone(dayMapOf(records.taskCheck, key), task.id)) return MISSED_MARK;
      done++;
      return DONE_MARK;
    });
    return [`${task.emoji} ${task.name}`, ...marks, `${done}/${possible}`];
  });
  const week = weekSoFar(figures, monday);
  const shown = (/** @type {typeof days[number]} */ d, /** @type {string} */ text) => (d.counted ? text : NOT_COUNTED_MARK);
  const foot = [
    ['完成', ...days.map((d) => shown(d, `${d.share.done}/${d.share.possible}`)), `${week.done}/${week.possible}`],
    ['完成率', ...days.map((d) => shown(d, `${d.share.rate}%`)), `${week.rate}%`],
  ];
  const checkInDays = days.filter((d) => d.share.state === 'checked').length;

  const milestones = orderedMilestones(records.shortTermMilestones, records.milestoneDone, todayKey)
    .filter((m) => m.date >= monday && m.date <= sunday)
    .map((m) => [m.date, m.name, STANDING_TEXTS[milestoneStanding(m.achieved, m.due)]]);

  /** @type {ReportTable[]} */
  const tables = [
    { heading: '📅 每日打卡', columns: ['任务', ...days.map((d) => d.heading), '合计'], rows: taskRows, foot, empty: '还没有每日任务' },
    {
      heading: '📖 本周阅读',
      columns: ['书名', '本周阅读', '阅读天数'],
      rows: reading.week.map((book) => [book.name, `${book.amount}${book.unit}`, `${book.days} 天`]),
      foot: [],
      empty: '本周没有阅读记录',
    },
    { heading: '🏆 本周里程碑', columns: ['截止日期', '目标', '状态'], rows: milestones, foot: [], empty: '本周没有里程碑' },
  ];
  return {
    title: printName(records.profile) + ' 的本周报告',
    lines: [
      `${monday} 至 ${sunday}`,
      `本周至今完成 ${week.done}/${week.possible} 项（${week.rate}%） · 本周打卡 ${checkInDays} 天`,
      `🔥 连续打卡 ${figures.currentStreak} 天 · 最长连续 ${figures.longestStreak} 天`,
    ],
    tables,
  };
}
