// The records of the planner, the settings draft and the theme choice, and
// their storage. This is the only module that touches local storage and the
// only writer of records: every change goes through `update`, which applies
// the edit, keeps the settings draft in step, saves the records it names
// whole (write-through) and then announces them in one "change" event.
// Storage is read once, at start-up.
import { deepCopy } from '../lib/copy.js';
import { isPlainObject } from '../rules/fields.js';
import { normalizeAlarms } from '../rules/alarms.js';
import { missedReport } from '../rules/host-reminders.js';
import { completeFinishedBooks } from '../rules/reading.js';
import { sampleList } from './sample-data.js';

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

/** @typedef {keyof typeof KEYS} RecordName */
/**
 * The names a change event carries: the nine records, `draft` when the
 * settings draft was edited in the editor or made anew, `theme` for the theme
 * choice, `backups` when the desktop host's list of backups was read anew,
 * `parent` when the parent mode's PIN or lock changed, `reminderSwitches` for
 * the desktop host's two reminder switches and `missedReminders` for the
 * host's report of today's missed reminders.
 * @typedef {RecordName | 'draft' | 'theme' | 'backups' | 'parent' | 'reminderSwitches' | 'missedReminders'} ChangeName
 */
/**
 * @typedef {object} Records
 * @property {any} schedule
 * @property {any} tasks
 * @property {any} alarms
 * @property {any} taskCheck
 * @property {any} reading
 * @property {any} milestoneDone
 * @property {any} shortTermMilestones
 * @property {any} readingPlans
 * @property {any} profile
 */
/**
 * The settings draft: deep copies of the six records the settings editor changes.
 * @typedef {object} Draft
 * @property {any} schedule
 * @property {any} tasks
 * @property {any} alarms
 * @property {any} shortTermMilestones
 * @property {any} readingPlans
 * @property {Record<string, any>} profile
 */
/**
 * @typedef {{ getItem(key: string): string | null, setItem(key: string, value: string): void, removeItem(key: string): void }} Storage
 */

// Existing installations keep the theme choice under this bare key.
export const THEME_KEY = 'undefined';

/**
 * The nine records, the only source every view reads. Only `update` and the
 * start-up load assign to them.
 * @type {Readonly<Records>}
 */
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
/** The same object as `state`, writable here only. */
const records = /** @type {Records} */ (state);

/**
 * Announces every change with a "change" event whose `detail.records` names
 * what changed.
 */
export const store = new EventTarget();

/** @type {Storage | null} */
let storage = null;
/** @type {((key: string | null) => void)[]} */
const saveFailureListeners = [];
// False once the desktop host has said that nothing written will be kept.
let persistent = true;
// How often each record has changed, for views that keep work between renders.
/** @type {Map<string, number>} */
const revisions = new Map();

/**
 * Hands the store the storage object to use (local storage by default).
 * @param {Storage} backing
 */
export function useStorage(backing) {
  storage = backing;
  persistent = true;
}

/** @returns {Storage} */
function backingStorage() {
  return storage ?? globalThis.localStorage;
}

/**
 * Runs `listener(key)` after every write that did not reach storage.
 * @param {(key: string | null) => void} listener
 */
export function onSaveFailure(listener) {
  saveFailureListeners.push(listener);
}

/**
 * The parsed value under `key`; `fallback` when absent, empty, unreadable or
 * not JSON. A stored JSON null is returned as null.
 * @param {string} key
 * @param {any} fallback
 */
export function loadRecord(key, fallback) {
  try {
    const text = backingStorage().getItem(key);
    if (text === null || text === undefined || text === '') return fallback;
    return JSON.parse(text);
  } catch {
    return fallback;
  }
}

/**
 * True when storage holds any text under `key`, even an unreadable one.
 * @param {string} key
 */
export function recordExists(key) {
  try {
    return backingStorage().getItem(key) !== null;
  } catch {
    return false;
  }
}

/**
 * Tells the listeners that something did not reach the disk: `key` names the
 * record, null a write that was not one record's.
 * @param {string | null} key
 */
function tellSaveFailure(key) {
  for (const listener of saveFailureListeners) {
    try {
      listener(key);
    } catch {
      // A broken listener must not turn a failed write into a crash.
    }
  }
}

/**
 * Nothing written from now on will be there at the next start (the desktop
 * host found the disk full or the folder read-only; storage there does not
 * throw). Writes still go on for this session, but every save reports that
 * it did not stick, and the listeners hear it at once.
 */
export function markStorageNotPersistent() {
  persistent = false;
  tellSaveFailure(null);
}

/**
 * A backup of the records that the desktop host could not write (its disk is
 * full) is a failed save too: the listeners hear it.
 */
export function reportBackupNotSaved() {
  tellSaveFailure(null);
}

/**
 * Stores the compact JSON of `value` under `key`. Never throws: returns false
 * when the write failed (storage full or unavailable) and tells the listeners,
 * so the user learns that the change will not survive a restart.
 * @param {string} key
 * @param {unknown} value
 */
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

/**
 * Removes what is stored under `key`. Never throws: returns false when the
 * storage refused, and tells the listeners.
 * @param {string} key
 */
export function removeStored(key) {
  try {
    backingStorage().removeItem(key);
  } catch {
    tellSaveFailure(key);
    return false;
  }
  if (!persistent) tellSaveFailure(key);
  return persistent;
}

/** @param {RecordName} name */
function listOrSample(name) {
  const value = loadRecord(KEYS[name], undefined);
  return Array.isArray(value) ? value : sampleList(name);
}

/** @param {RecordName} name */
function objectOrEmpty(name) {
  const value = loadRecord(KEYS[name], {});
  return isPlainObject(value) ? value : {};
}

/**
 * Whether a stored value is of its record's kind: a list, a map (check-ins and
 * achievements), the profile an object or null.
 * @param {RecordName} name
 * @param {unknown} value
 */
function isOfRecordKind(name, value) {
  if (name === 'profile') return value === null || isPlainObject(value);
  if (name === 'taskCheck' || name === 'milestoneDone') return isPlainObject(value);
  return Array.isArray(value);
}

// Whether the start-up load found at least one record it could read.
let recordsFoundAtStart = false;

/**
 * True when the start-up load found none of the nine records in storage, or
 * none it could read: everything shown came from the fallbacks (a first
 * start, or storage that was lost).
 */
export function startedWithoutRecords() {
  return !recordsFoundAtStart;
}

/**
 * Reads the nine records into the state, with the fallbacks for absent or
 * damaged values. Nothing is written back.
 */
export function loadState() {
  recordsFoundAtStart = /** @type {RecordName[]} */ (Object.keys(KEYS)).some((name) =>
    isOfRecordKind(name, loadRecord(KEYS[name], undefined)));
  records.schedule = listOrSample('schedule');
  records.tasks = listOrSample('tasks');
  records.readingPlans = listOrSample('readingPlans');
  records.shortTermMilestones = listOrSample('shortTermMilestones');

  const reading = loadRecord(KEYS.reading, []);
  // Entries without a book are dropped in memory only; storage keeps them
  // until the log is next saved.
  records.reading = Array.isArray(reading) ? reading.filter((entry) => isPlainObject(entry) && entry.bookId) : [];

  records.taskCheck = objectOrEmpty('taskCheck');
  records.milestoneDone = objectOrEmpty('milestoneDone');

  const profile = loadRecord(KEYS.profile, null);
  records.profile = profile === null || isPlainObject(profile) ? profile : null;

  records.alarms = normalizeAlarms(loadRecord(KEYS.alarms, sampleList('alarms')));
  theme = loadRecord(THEME_KEY, null);
  switches = loadSwitches();
  return state;
}

// ---------- the settings draft ----------

// The settings draft: deep copies of the six records the settings editor
// changes. It does not exist until first needed and is never dropped.
export const DRAFT_MEMBERS = Object.freeze(['schedule', 'tasks', 'alarms', 'shortTermMilestones', 'readingPlans', 'profile']);
/** @type {Draft | null} */
let draft = null;

/**
 * What a draft made now holds: fresh copies of the six stored records, with
 * an empty profile when none is stored.
 * @returns {Draft}
 */
export function draftOfStore() {
  /** @type {Record<string, any>} */
  const copy = {};
  for (const name of DRAFT_MEMBERS) copy[name] = deepCopy(records[/** @type {RecordName} */ (name)]);
  if (!isPlainObject(copy.profile)) copy.profile = {};
  return /** @type {Draft} */ (copy);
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

/**
 * The draft, made first when there is none. Making it changes nothing that
 * anything shows (it equals the store), so nothing is announced.
 */
export function ensureDraft() {
  return draft ?? makeSettingsDraft();
}

// ---------- changes ----------

/**
 * @param {ChangeName[]} names
 */
function announce(names) {
  for (const name of names) revisions.set(name, (revisions.get(name) ?? 0) + 1);
  store.dispatchEvent(new CustomEvent('change', { detail: { records: names } }));
}

/** The desktop host's list of backups was read anew. */
export function announceBackupList() {
  announce(['backups']);
}

/** The parent mode's PIN, its wait or the lock changed. */
export function announceParentMode() {
  announce(['parent']);
}

/**
 * How many changes of `name` have been announced so far.
 * @param {ChangeName} name
 */
function revisionOf(name) {
  return revisions.get(name) ?? 0;
}

/**
 * @param {readonly unknown[]} a
 * @param {readonly unknown[]} b
 */
function sameItems(a, b) {
  return a.length === b.length && a.every((item, i) => item === b[i]);
}

/**
 * A function of the records that works its result out again only when one of
 * the named records has changed since its last call (replaced, or changed in
 * place and announced) or when it is called with other arguments; otherwise it
 * returns the last result. For figures that take a long record a while to
 * work out and are read by several draws.
 * @template {unknown[]} A
 * @template R
 * @param {RecordName[]} names
 * @param {(...args: A) => R} compute
 * @returns {(...args: A) => R}
 */
export function memoOnRecords(names, compute) {
  /** @type {{ seen: unknown[], args: A, result: R } | null} */
  let last = null;
  return (...args) => {
    const seen = names.flatMap((name) => [records[name], revisionOf(name)]);
    if (last && sameItems(last.seen, seen) && sameItems(last.args, args)) return last.result;
    const result = compute(...args);
    last = { seen, args, result };
    return result;
  };
}

/**
 * What `update` does with the settings draft besides what the edit does to it:
 * 'keep' hands the edit the draft (or null) to keep in step; 'remake' makes the
 * draft anew from the records afterwards; 'remake-if-made' does so only when
 * one exists.
 * @typedef {'keep' | 'remake' | 'remake-if-made'} DraftRule
 */

/**
 * The one way to change records. `edit(records, draft)` changes the named
 * records in place or assigns new values to them, and keeps the draft's copies
 * in step where it must; it returns null when it changed nothing, and then
 * nothing is saved or announced. Otherwise the named records are saved in
 * order (a change to the reading log or the plans first completes the books
 * the log has finished) and one change event names them.
 *
 * With `all: true` the change is all or nothing: when a write fails, the
 * records written so far get their old stored values back, the state stays as
 * it was and nothing is announced.
 *
 * @template T
 * @param {RecordName[]} names
 * @param {(records: Records, draft: Draft | null) => T} edit
 * @param {{ draft?: DraftRule, all?: boolean }} [options]
 * @returns {{ result: T, saved: boolean }}
 */
export function update(names, edit, { draft: rule = 'keep', all = false } = {}) {
  /** @type {Partial<Records>} */
  const before = {};
  if (all) for (const name of names) before[name] = deepCopy(records[name]);
  const result = edit(records, draft);
  if (result === null) return { result, saved: true };
  const changed = [...names];
  if (changed.includes('reading') || changed.includes('readingPlans')) {
    if (completeFinishedBooks(records, draft) !== null && !changed.includes('readingPlans')) changed.push('readingPlans');
  }
  const saved = all ? saveAllOrNothing(changed, before) : saveEach(changed);
  if (!saved && all) return { result, saved };
  /** @type {ChangeName[]} */
  const announced = [...changed];
  if (rule === 'remake' || (rule === 'remake-if-made' && draft !== null)) {
    makeSettingsDraft();
    announced.push('draft');
  }
  announce(announced);
  return { result, saved };
}

/**
 * Saves the records one after another; true when all of them were written.
 * @param {RecordName[]} names
 */
function saveEach(names) {
  let ok = true;
  for (const name of names) ok = saveRecord(KEYS[name], records[name]) && ok;
  return ok;
}

/**
 * @param {RecordName[]} names
 * @param {Partial<Records>} before
 */
function saveAllOrNothing(names, before) {
  /** @type {RecordName[]} */
  const written = [];
  for (const name of names) {
    if (!saveRecord(KEYS[name], records[name])) {
      for (const done of written) saveRecord(KEYS[done], before[done]);
      Object.assign(records, before);
      return false;
    }
    written.push(name);
  }
  return true;
}

/**
 * Finishes the books whose log has reached their total (at start-up, before
 * anything is drawn; `update` does it after every change of the log or plans).
 */
export function markFinishedBooks() {
  update(['readingPlans'], (all, current) => completeFinishedBooks(all, current));
}

/**
 * An edit of the settings draft by the settings editor. The edit gets the
 * draft (made first when there is none); the change is announced as `draft`.
 * @template T
 * @param {(draft: Draft) => T} edit
 * @returns {T}
 */
export function updateDraft(edit) {
  const result = edit(ensureDraft());
  announce(['draft']);
  return result;
}

/** Discards the draft's unsaved edits: it is made anew from the store. */
export function remakeDraft() {
  makeSettingsDraft();
  announce(['draft']);
}

// ---------- the theme choice ----------

/** @type {unknown} */
let theme = null;

/** The theme id stored under the theme key (read at start-up), or null. */
export function themeChoice() {
  return theme;
}

/**
 * Stores a theme choice (the caller knows the id is a theme's).
 * @param {string} id
 */
export function chooseTheme(id) {
  theme = id;
  const saved = saveRecord(THEME_KEY, id);
  announce(['theme']);
  return saved;
}

// ---------- the desktop host's reminder switches ----------

// Not records of the planner: the backup file leaves them out, and they mean
// something only in the desktop host, which reminds with the window closed
// and at login.
export const SWITCH_KEYS = Object.freeze({
  background: 'qingchuan_background_v1',
  autostart: 'qingchuan_autostart_v1',
});

/** @typedef {{ background: boolean, autostart: boolean }} ReminderSwitches */
/** @typedef {keyof ReminderSwitches} SwitchName */

/** @type {Readonly<ReminderSwitches>} */
const SWITCH_DEFAULTS = Object.freeze({ background: true, autostart: false });

/** @returns {ReminderSwitches} */
function loadSwitches() {
  /** @param {SwitchName} name */
  const read = (name) => {
    const value = loadRecord(SWITCH_KEYS[name], null);
    return typeof value === 'boolean' ? value : SWITCH_DEFAULTS[name];
  };
  return { background: read('background'), autostart: read('autostart') };
}

/** @type {ReminderSwitches} */
let switches = { ...SWITCH_DEFAULTS };

/** A copy of the two switches (the defaults until one is stored). */
export function reminderSwitches() {
  return { ...switches };
}

/**
 * Stores one switch and announces `reminderSwitches`; nothing happens when it
 * already has that value.
 * @param {SwitchName} name
 * @param {boolean} on
 */
export function setReminderSwitch(name, on) {
  if (switches[name] === on) return true;
  switches = { ...switches, [name]: on };
  const saved = saveRecord(SWITCH_KEYS[name], on);
  announce(['reminderSwitches']);
  return saved;
}

// ---------- reminders the desktop host reports missed ----------

// Kept for this page's life only: the host keeps the report and gives it
// again at the next start.
let missed = missedReport(null);

/** Today's missed reminders as the host last reported them: {date, alarms}. */
export function missedReminders() {
  return missed;
}

/**
 * Takes the host's report of today's missed reminders and announces
 * `missedReminders`.
 * @param {unknown} report
 */
export function noteMissedReminders(report) {
  missed = missedReport(report);
  announce(['missedReminders']);
}
