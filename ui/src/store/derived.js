// The holiday's figures, worked out from the saved records once and kept until
// a record they read changes or the day turns: the overview's cards, each
// month the calendar shows and the weekly report all read the same results.
import { currentWeek, parseDateKey } from '../lib/calendar.js';
import { holidayFigures, holidayStart } from '../rules/holiday.js';
import { holidayReading } from '../rules/holiday-reading.js';
import { milestonesByDate, standingCounts } from '../rules/milestones.js';
import { memoOnRecords, state } from './store.js';

/** The check-in figures as of `today` (a date key). */
export const holidayFiguresOn = memoOnRecords(['tasks', 'taskCheck', 'profile'], (/** @type {string} */ today) =>
  holidayFigures(state.tasks, state.taskCheck, state.profile, today),
);

/** The reading figures as of `today`. */
export const holidayReadingOn = memoOnRecords(['reading', 'readingPlans', 'profile'], (/** @type {string} */ today) =>
  holidayReading(state.reading, state.readingPlans, holidayStart(state.profile), currentWeek(parseDateKey(today) ?? new Date(NaN)).monday, today),
);

/** The milestones of each date, and how many stand where, as of `today`. */
export const milestonesOn = memoOnRecords(['shortTermMilestones', 'milestoneDone'], (/** @type {string} */ today) => ({
  byDate: milestonesByDate(state.shortTermMilestones, state.milestoneDone, today),
  counts: standingCounts(state.shortTermMilestones, state.milestoneDone, today),
}));
