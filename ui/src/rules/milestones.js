// Short-term milestones: their order in both lists, which of them the today
// tab's card shows this week, and the achieved states. Those live apart from
// the milestone list, in a map keyed by date || name, so renaming or
// re-dating a milestone leaves its old state behind.
import { parseDateKey, currentWeek } from '../lib/calendar.js';
import { isPlainObject } from './fields.js';

/**
 * The list's rows as { date, name } texts. Rows that are not objects are
 * damaged data and are left out; missing fields read as empty text.
 * @param {unknown} list
 * @returns {{ date: string, name: string }[]}
 */
export function milestoneRows(list) {
  if (!Array.isArray(list)) return [];
  return list.filter(isPlainObject).map((m) => ({ date: String(m.date ?? ''), name: String(m.name ?? '') }));
}

/**
 * The key of a milestone's achieved state: its date, "||" and its name.
 * @param {{ date: string, name: string }} milestone
 */
export function milestoneKey(milestone) {
  return `${milestone.date}||${milestone.name}`;
}

/**
 * Achieved means the key maps to exactly true. A milestone key always holds
 * "||", so an old entry keyed by a bare date can never be read as one.
 * @param {unknown} done
 * @param {string} key
 */
export function isAchieved(done, key) {
  return isPlainObject(done) && Object.hasOwn(done, key) && done[key] === true;
}

/**
 * Due when the date is today or earlier, compared as text; a cleared date is due.
 * @param {{ date: string }} milestone
 * @param {string} today
 */
export function isDue(milestone, today) {
  return milestone.date === '' || milestone.date <= today;
}

/**
 * The today card's icon: achieved, else due, else still to come.
 * @param {boolean} achieved
 * @param {boolean} due
 */
export function statusIcon(achieved, due) {
  if (achieved) return '✅ ';
  if (due) return '⏳ ';
  return '🔜 ';
}

/**
 * "08-15" for 2026-08-15: the date without its year. A text that is not a
 * date key is shown as it is.
 * @param {string} date
 */
export function monthDay(date) {
  return parseDateKey(date) ? date.slice(5) : date;
}

/**
 * Both lists' order: not achieved first, then achieved; each group by date,
 * earliest first (a cleared date sorts first); equal dates keep list order.
 * Returns the rows with their key, achieved and due states.
 * @param {unknown} list
 * @param {unknown} done
 * @param {string} today
 */
export function orderedMilestones(list, done, today) {
  const rows = milestoneRows(list).map((m) => {
    const key = milestoneKey(m);
    return { ...m, key, achieved: isAchieved(done, key), due: isDue(m, today) };
  });
  // Array sort is stable, which keeps equal dates in their list order.
  return rows.sort((a, b) => {
    if (a.achieved !== b.achieved) return a.achieved ? 1 : -1;
    if (a.date === b.date) return 0;
    return a.date < b.date ? -1 : 1;
  });
}

/**
 * The today card's milestones: every one dated up to this week's Sunday
 * (earlier weeks and cleared dates included), in the lists' order.
 * @param {unknown} list
 * @param {unknown} done
 * @param {string} today
 */
export function weekMilestones(list, done, today) {
  const moment = parseDateKey(today);
  if (!moment) return [];
  const { sunday } = currentWeek(moment);
  return orderedMilestones(list, done, today).filter((m) => m.date <= sunday);
}

/**
 * Toggles a milestone's achieved state in `done` (changed in place and
 * returned). A bare-date entry of the key's date, left by older data, is
 * removed first; a missing entry counts as not achieved, so the first toggle
 * stores true. Other entries are never removed.
 * @param {Record<string, any>} done
 * @param {string} key
 */
export function flipMilestone(done, key) {
  const datePart = key.split('||')[0];
  if (datePart !== '' && Object.hasOwn(done, datePart)) delete done[datePart];
  done[key] = !isAchieved(done, key);
  return done;
}

/**
 * Marks or unmarks the milestone of `key` in the records' achieved states.
 * @param {{ milestoneDone: any }} records
 * @param {string} key
 */
export function toggleMilestoneDone(records, key) {
  if (!isPlainObject(records.milestoneDone)) records.milestoneDone = {};
  flipMilestone(records.milestoneDone, key);
  return records.milestoneDone[key];
}

/**
 * Where a milestone stands for the holiday's figures: achieved, overdue (due
 * and not achieved) or still open. The records keep no day of achievement,
 * so an achieved milestone is not told apart as on time or late.
 * @param {boolean} achieved
 * @param {boolean} due
 * @returns {'achieved' | 'overdue' | 'open'}
 */
export function milestoneStanding(achieved, due) {
  if (achieved) return 'achieved';
  return due ? 'overdue' : 'open';
}

export const STANDING_TEXTS = Object.freeze({ achieved: '已达成', overdue: '已逾期', open: '未到期' });

/**
 * The milestones counted by standing: { achieved, overdue, open }.
 * @param {unknown} list
 * @param {unknown} done
 * @param {string} today
 */
export function standingCounts(list, done, today) {
  const counts = { achieved: 0, overdue: 0, open: 0 };
  for (const m of milestoneRows(list)) counts[milestoneStanding(isAchieved(done, milestoneKey(m)), isDue(m, today))]++;
  return counts;
}

/**
 * The milestones of each date, in list order, each with its name and
 * standing: a map from date key to rows.
 * @param {unknown} list
 * @param {unknown} done
 * @param {string} today
 * @returns {Map<string, { name: string, standing: 'achieved' | 'overdue' | 'open' }[]>}
 */
export function milestonesByDate(list, done, today) {
  const byDate = new Map();
  for (const m of milestoneRows(list)) {
    const row = { name: m.name, standing: milestoneStanding(isAchieved(done, milestoneKey(m)), isDue(m, today)) };
    const rows = byDate.get(m.date);
    if (rows) rows.push(row);
    else byDate.set(m.date, [row]);
  }
  return byDate;
}
