// The records of the planner and their storage. This is the only module that
// touches local storage. Every change is made in `state` and the whole record is
// saved at once (write-through); storage is read once, at start-up.
import { deepCopy, sampleList } from './sample-data.js';

export const KEYS = Object.freeze({
  schedule: 'qingchuan_schedule_v1',
  tasks: 'qingchuan_tasks_v1',
  alarms: 'qingchuan_alarms_v1',
  taskCheck: 'qingchuan_taskcheck_v1',
  reading: 'qingchuan_reading_v1',
  milestoneDone: 'qingchuan_milestone_v1',
  shortTermMilestones: 'qingchuan_shortterm_v1',
  readingPlans: 'qingchuan_readingplans_v1',
  profile: 'qingchuan_profile_v1',
});

// Existing installations keep the theme choice under this bare key.
export const THEME_KEY = 'undefined';

/** The nine records, the only source every view reads. */
export const state = {
  schedule: [],
  tasks: [],
  alarms: [],
  taskCheck: {},
  reading: [],
  milestoneDone: {},
  shortTermMilestones: [],
  readingPlans: [],
  profile: null,
};

let storage = null;
const saveFailureListeners = [];

/** Hands the store the storage object to use (local storage by default). */
// False once the desktop host has said that nothing written will be kept.
let persistent = true;

export function useStorage(backing) {
  storage = backing;
  persistent = true;
}

function backingStorage() {
  if (storage) return storage;
  return globalThis.localStorage;
}

/** Runs `listener(key)` after every write that did not reach storage. */
export function onSaveFailure(listener) {
  saveFailureListeners.push(listener);
}

export function isPlainObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** The parsed value under `key`; `fallback` when absent, empty, unreadable or
 *  not JSON. A stored JSON null is returned as null. */
export function loadRecord(key, fallback) {
  try {
    const text = backingStorage().getItem(key);
    if (text === null || text === undefined || text === '') return fallback;
    return JSON.parse(text);
  } catch {
    return fallback;
  }
}

/** True when storage holds any text under `key`, even an unreadable one. */
export function recordExists(key) {
  try {
    return backingStorage().getItem(key) !== null;
  } catch {
    return false;
  }
}

function tellSaveFailure(key) {
  for (const listener of saveFailureListeners) {
    try {
      listener(key);
    } catch {
      // A broken listener must not turn a failed write into a crash.
    }
  }
}

/** Nothing written from now on will be there at the next start (the desktop
 *  host found the disk full or the folder read-only; storage there does not
 *  throw). Writes still go on for this session, but every save reports that
 *  it did not stick, and the listeners hear it at once. */
export function markStorageNotPersistent() {
  persistent = false;
  tellSaveFailure(null);
}

/** Stores the compact JSON of `value` under `key`. Never throws: returns false
 *  when the write failed (storage full or unavailable) and tells the listeners,
 *  so the user learns that the change will not survive a restart. */
export function saveRecord(key, value) {
  try {
    backingStorage().setItem(key, JSON.stringify(value));
  } catch {
    tellSaveFailure(key);
    return false;
  }
  if (!persistent) tellSaveFailure(key);
  return persistent;
}

/** Saves one record of the state whole; true when it reached storage. */
export function persist(name) {
  return saveRecord(KEYS[name], state[name]);
}

/** Saves several records one after another; true when all of them were written. */
export function persistAll(names) {
  let ok = true;
  for (const name of names) ok = persist(name) && ok;
  return ok;
}

/** Every alarm gets exactly time, content, enabled and repeat. A value that is
 *  not a list gives no alarms. */
export function normalizeAlarms(value) {
  if (!Array.isArray(value)) return [];
  return value.map((element) => {
    const a = isPlainObject(element) ? element : {};
    return {
      time: a.time ? a.time : '',
      content: a.content ? a.content : '',
      enabled: a.enabled !== false,
      repeat: a.repeat ? a.repeat : 'daily',
    };
  });
}

function listOrSample(name) {
  const value = loadRecord(KEYS[name], undefined);
  return Array.isArray(value) ? value : sampleList(name);
}

function objectOrEmpty(name) {
  const value = loadRecord(KEYS[name], {});
  return isPlainObject(value) ? value : {};
}

/** Reads the nine records into the state, with the fallbacks for absent or
 *  damaged values. Nothing is written back. */
export function loadState() {
  state.schedule = listOrSample('schedule');
  state.tasks = listOrSample('tasks');
  state.readingPlans = listOrSample('readingPlans');
  state.shortTermMilestones = listOrSample('shortTermMilestones');

  const reading = loadRecord(KEYS.reading, []);
  // Entries without a book are dropped in memory only; storage keeps them
  // until the log is next saved.
  state.reading = Array.isArray(reading)
    ? reading.filter((entry) => isPlainObject(entry) && entry.bookId)
    : [];

  state.taskCheck = objectOrEmpty('taskCheck');
  state.milestoneDone = objectOrEmpty('milestoneDone');

  const profile = loadRecord(KEYS.profile, null);
  state.profile = profile === null || isPlainObject(profile) ? profile : null;

  state.alarms = normalizeAlarms(loadRecord(KEYS.alarms, sampleList('alarms')));
  return state;
}

// The settings draft: deep copies of the six records the settings editor
// changes. It does not exist until first needed and is never dropped.
export const DRAFT_MEMBERS = Object.freeze(['schedule', 'tasks', 'alarms', 'shortTermMilestones', 'readingPlans', 'profile']);
let draft = null;

/** What a draft made now holds: fresh copies of the six stored records, with
 *  an empty profile when none is stored. */
export function draftOfStore() {
  const copy = {};
  for (const name of DRAFT_MEMBERS) copy[name] = deepCopy(state[name]);
  if (!isPlainObject(copy.profile)) copy.profile = {};
  return copy;
}

/** Replaces the draft by fresh copies of the stored records. */
export function makeSettingsDraft() {
  draft = draftOfStore();
  return draft;
}

/** The draft, or null while none has been made. */
export function getDraft() {
  return draft;
}

/** The draft, made first when there is none. */
export function ensureDraft() {
  return draft ?? makeSettingsDraft();
}

/** Carries a plan's finish state (set outside the settings editor) into the
 *  draft's copy of the plan, so that saving the settings never reverts it. */
export function syncPlanFinishToDraft(plan) {
  if (!draft || !Array.isArray(draft.readingPlans)) return;
  for (const copy of draft.readingPlans) {
    if (isPlainObject(copy) && copy.id === plan.id) {
      copy.total = plan.total;
      copy.finishDate = plan.finishDate;
      return;
    }
  }
}

/** The theme id stored under the theme key, or null. */
export function loadTheme() {
  return loadRecord(THEME_KEY, null);
}

export function saveTheme(id) {
  return saveRecord(THEME_KEY, id);
}

export { deepCopy, sampleList };
