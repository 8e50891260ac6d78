// The welcome guide's rules: when it opens, the profile it stores and the
// data sets it loads.
import { sampleList } from '../store/sample-data.js';
import { isPlainObject } from './fields.js';

// The five settings lists a data choice replaces, in the order they are saved.
/** @type {('schedule' | 'tasks' | 'alarms' | 'shortTermMilestones' | 'readingPlans')[]} */
export const GUIDE_LISTS = ['schedule', 'tasks', 'alarms', 'shortTermMilestones', 'readingPlans'];

/**
 * True when the profile does not stop the guide from opening: it is missing,
 * not an object, or its name is not a non-empty text. A name of blanks only
 * counts as a name, because the profile card stores what was typed.
 * @param {unknown} profile
 */
export function needsWelcomeGuide(profile) {
  if (!isPlainObject(profile)) return true;
  return !(typeof profile.name === 'string' && profile.name !== '');
}

/**
 * Writes the typed values into the profile `base` (a new object when `base`
 * is not one) and returns it: name and stage trimmed, birthday and start date
 * as given; every other field of `base` (a gender, say) stays.
 * @param {unknown} base
 * @param {{ name?: string, birthday?: string, stage?: string, startDate?: string }} typed
 */
export function guideProfile(base, typed) {
  const profile = isPlainObject(base) ? base : {};
  profile.name = String(typed.name ?? '').trim();
  profile.birthday = String(typed.birthday ?? '');
  profile.stage = String(typed.stage ?? '').trim();
  profile.startDate = String(typed.startDate ?? '');
  return profile;
}

/**
 * Replaces the five settings lists by the sample set ("sample", or any kind
 * but "blank") or by empty lists. Check-ins, the reading log, achieved
 * milestones and the theme are left alone.
 * @param {Record<string, any>} records
 * @param {string} kind
 */
export function loadDataSet(records, kind) {
  for (const name of GUIDE_LISTS) records[name] = kind === 'blank' ? [] : sampleList(name);
  return kind;
}
