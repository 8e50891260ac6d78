// Reading plans and their progress. Progress is never stored; it is worked
// out from the log, and the only stored trace of a completion through the log
// is a negative total.
import { daysBetween, parseDateKey } from '../lib/calendar.js';
import { asNumber, fieldText, isPlainObject } from './fields.js';

/** @type {Record<string, string>} */
const UNIT_WORDS = { pages: '页', chapters: '章回', time: '分钟' };

/**
 * The unit word of a plan's mode; a mode the planner does not know counts in 页.
 * @param {unknown} mode
 */
export function unitWord(mode) {
  return typeof mode === 'string' && Object.hasOwn(UNIT_WORDS, mode) ? UNIT_WORDS[mode] : '页';
}

/**
 * Sums the log per book in one pass: a map from `bookId` to
 * { read, earliest, latest } (dates compared as text, '' when no entry has one).
 * Whatever the number of books, the log is walked once per render.
 * @param {unknown} entries
 * @returns {Map<unknown, { read: number, earliest: string, latest: string }>}
 */
export function tallyLog(entries) {
  const tallies = new Map();
  if (!Array.isArray(entries)) return tallies;
  for (const entry of entries) {
    if (!isPlainObject(entry)) continue;
    let tally = tallies.get(entry.bookId);
    if (!tally) {
      tally = { read: 0, earliest: '', latest: '' };
      tallies.set(entry.bookId, tally);
    }
    tally.read += asNumber(entry.amount);
    // Only text can be a date key; a number from damaged storage would sort
    // among the dates as text and could pose as the latest date.
    const date = typeof entry.date === 'string' ? entry.date : '';
    if (date !== '') {
      if (tally.earliest === '' || date < tally.earliest) tally.earliest = date;
      if (date > tally.latest) tally.latest = date;
    }
  }
  return tallies;
}

const NO_TALLY = Object.freeze({ read: 0, earliest: '', latest: '' });

/**
 * Progress of one plan from its tally (see `tallyLog`):
 * read, target (|total|), percent (rounded half up, at most 100), finished,
 * start (startDate, else the earliest log date), finish, days (whole days from
 * start to finish plus one, at least 1; 0 unless finished with both dates) and unit.
 * @param {unknown} plan
 * @param {{ read: number, earliest: string, latest: string }} [tally]
 */
export function bookProgress(plan, tally = NO_TALLY) {
  const p = isPlainObject(plan) ? plan : {};
  const t = tally ?? NO_TALLY;
  const total = asNumber(p.total);
  const target = Math.abs(total);
  const read = t.read;
  // Multiplying before dividing keeps exact halves exact (29 of 200 is 14.5, not 14.4999…).
  const percent = target === 0 ? 0 : Math.min(100, Math.round((read * 100) / target));
  const finish = fieldText(p.finishDate);
  const finished = finish !== '' || (total > 0 && read >= total) || total < 0;
  const start = fieldText(p.startDate) || t.earliest;
  let days = 0;
  if (finished && start !== '' && finish !== '' && parseDateKey(start) && parseDateKey(finish)) {
    days = Math.max(1, daysBetween(start, finish) + 1);
  }
  return { read, target, percent, finished, start, finish, days, unit: unitWord(p.mode) };
}

/**
 * The change a render makes to a plan whose log has just reached its positive
 * total while it has no finish date: { total: -total, finishDate: latest log
 * date or '' }. Null when nothing changes.
 * @param {unknown} plan
 * @param {{ read: number, earliest: string, latest: string }} [tally]
 */
export function autoCompletion(plan, tally = NO_TALLY) {
  if (!isPlainObject(plan)) return null;
  const total = asNumber(plan.total);
  const t = tally ?? NO_TALLY;
  if (total > 0 && t.read >= total && fieldText(plan.finishDate) === '') {
    return { total: -total, finishDate: t.latest };
  }
  return null;
}

/**
 * @param {unknown} value
 */
function amountOrDash(value) {
  const n = asNumber(value);
  return n === 0 ? '-' : n;
}

/**
 * "每日目标 15页 · 总目标 200页", with "-" for a missing amount.
 * @param {Record<string, any>} plan
 * @param {string} unit
 */
export function targetsLine(plan, unit) {
  return `每日目标 ${amountOrDash(plan.daily)}${unit} · 总目标 ${amountOrDash(plan.total)}${unit}`;
}

/**
 * The plans split into books in progress and finished books, both in plan
 * order, each with its progress. Plans that are not objects have no id to show
 * or act on and are left out.
 * @param {unknown} plans
 * @param {unknown} entries
 */
export function sortBooks(plans, entries) {
  const tallies = tallyLog(entries);
  /** @type {{ plan: Record<string, any>, progress: ReturnType<typeof bookProgress> }[]} */
  const reading = [];
  /** @type {{ plan: Record<string, any>, progress: ReturnType<typeof bookProgress> }[]} */
  const done = [];
  for (const plan of Array.isArray(plans) ? plans : []) {
    if (!isPlainObject(plan)) continue;
    const progress = bookProgress(plan, tallies.get(plan.id));
    (progress.finished ? done : reading).push({ plan, progress });
  }
  return { reading, done };
}

/**
 * Carries a plan's finish state into the draft's copy of the plan, so that
 * saving the settings never reverts a finish set outside the settings editor.
 * @param {{ readingPlans?: unknown } | null} draft
 * @param {Record<string, any>} plan
 */
function carryFinishToDraft(draft, plan) {
  if (!draft || !Array.isArray(draft.readingPlans)) return;
  for (const copy of draft.readingPlans) {
    if (isPlainObject(copy) && copy.id === plan.id) {
      copy.total = plan.total;
      copy.finishDate = plan.finishDate;
      return;
    }
  }
}

/**
 * Completes every book whose log has reached its positive total while it has
 * no finish date: its total turns negative and its finish date is the latest
 * log date. Returns the number of books completed, null when there were none.
 * @param {{ readingPlans: unknown, reading: unknown }} records
 * @param {{ readingPlans?: unknown } | null} draft
 * @returns {number | null}
 */
export function completeFinishedBooks(records, draft) {
  if (!Array.isArray(records.readingPlans)) return null;
  const tallies = tallyLog(records.reading);
  let completed = 0;
  for (const plan of records.readingPlans) {
    const completion = autoCompletion(plan, tallies.get(isPlainObject(plan) ? plan.id : undefined));
    if (!completion) continue;
    plan.total = completion.total;
    plan.finishDate = completion.finishDate;
    carryFinishToDraft(draft, plan);
    completed++;
  }
  return completed > 0 ? completed : null;
}

/**
 * The plan with this id, or null.
 * @param {unknown} plans
 * @param {string} id
 * @returns {Record<string, any> | null}
 */
export function findPlan(plans, id) {
  if (!Array.isArray(plans)) return null;
  return plans.find((plan) => isPlainObject(plan) && fieldText(plan.id) === id) ?? null;
}

/**
 * Marks a book finished by hand on `today`; its total keeps its sign. Null
 * when no plan has the id.
 * @param {{ readingPlans: unknown }} records
 * @param {{ readingPlans?: unknown } | null} draft
 * @param {string} id
 * @param {string} today
 */
export function markBookDone(records, draft, id, today) {
  const plan = findPlan(records.readingPlans, id);
  if (!plan) return null;
  plan.finishDate = today;
  carryFinishToDraft(draft, plan);
  return plan;
}

/**
 * Takes a finish mark back. A book whose log still reaches its total is
 * completed again at once, with the latest log date. Null when no plan has
 * the id.
 * @param {{ readingPlans: unknown }} records
 * @param {{ readingPlans?: unknown } | null} draft
 * @param {string} id
 */
export function unmarkBookDone(records, draft, id) {
  const plan = findPlan(records.readingPlans, id);
  if (!plan) return null;
  plan.finishDate = '';
  const total = asNumber(plan.total);
  if (total < 0) plan.total = -total;
  carryFinishToDraft(draft, plan);
  return plan;
}
