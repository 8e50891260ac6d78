// Parent mode: the PIN record under its own storage key, and whether the page
// is unlocked now. The record is none of the nine records, so no backup or
// export holds it and an import leaves it as it is. The unlock lives in
// memory only: a reload or a new start begins locked. Every change is
// announced as `parent`.
import { now } from '../lib/clock.js';
import { announceParentMode, loadRecord, recordExists, removeStored, saveRecord } from './store.js';
import {
  newParentRecord,
  newRecoveryCode,
  normalizeRecoveryCode,
  parentRecordOf,
  secretMatches,
  withNewPin,
} from '../rules/parent-pin.js';
import { afterRightPin, afterWrongPin, waitLeft } from '../rules/parent-lockout.js';

/** @typedef {import('../rules/parent-pin.js').ParentRecord} ParentRecord */
/**
 * What the parent mode looks like now. `damaged`: a stored value that could
 * not be read, which counts as no PIN. `recovered`: unlocked with the
 * recovery code, so a new PIN may be set without the old one.
 * `recoveryCode`: the code made with the PIN, until the parent has copied it.
 * @typedef {object} ParentMode
 * @property {boolean} pinSet
 * @property {boolean} damaged
 * @property {boolean} locked
 * @property {boolean} recovered
 * @property {string | null} recoveryCode
 */
/**
 * How a PIN try went: `wait` while wrong tries make it wait (`waitMs` left),
 * `none` when no PIN is set (any more).
 * @typedef {{ outcome: 'ok' | 'wrong' | 'wait' | 'none', waitMs: number }} PinTry
 */

export const PARENT_KEY = 'qingchuan_parentpin_v1';

/** @type {ParentRecord | null} */
let record = null;
let damaged = false;
let unlocked = false;
let recovered = false;
/** @type {string | null} */
let freshCode = null;

function nowMs() {
  return now().getTime();
}

/** Start-up step: reads the PIN record; the page starts locked when there is one. */
export function loadParentMode() {
  record = null;
  damaged = false;
  unlocked = false;
  recovered = false;
  freshCode = null;
  if (!recordExists(PARENT_KEY)) return;
  record = parentRecordOf(loadRecord(PARENT_KEY, undefined));
  damaged = record === null;
}

/** @returns {ParentMode} */
export function parentMode() {
  return { pinSet: record !== null, damaged, locked: record !== null && !unlocked, recovered, recoveryCode: freshCode };
}

/** True while a PIN is set and the page is locked. */
export function isParentLocked() {
  return record !== null && !unlocked;
}

/** Milliseconds until a PIN may be tried again (0: now). */
export function pinWaitLeft() {
  return record ? waitLeft(record, nowMs()) : 0;
}

/**
 * Stores `next` as the record; false when storage refused it (the record
 * then lives until the page closes, and the save warning says so).
 * @param {ParentRecord} next
 */
function keep(next) {
  record = next;
  return saveRecord(PARENT_KEY, next);
}

/**
 * Checks a PIN against the stored one and counts it: a wrong one may start
 * a wait, a right one ends the count. Nothing is checked during a wait.
 * @param {string} pin
 * @returns {Promise<PinTry>}
 */
async function tryPin(pin) {
  if (!record) return { outcome: 'none', waitMs: 0 };
  const wait = pinWaitLeft();
  if (wait > 0) return { outcome: 'wait', waitMs: wait };
  const right = await secretMatches(record.pin, pin, record.iterations);
  // The record may have gone while the hash was worked out.
  const current = /** @type {ParentRecord | null} */ (record);
  if (!current) return { outcome: 'none', waitMs: 0 };
  if (right) {
    if (current.wrong > 0) keep({ ...current, ...afterRightPin() });
    return { outcome: 'ok', waitMs: 0 };
  }
  // Nothing on screen shows the count: the next try reads it.
  keep({ ...current, ...afterWrongPin(current, nowMs()) });
  return { outcome: 'wrong', waitMs: pinWaitLeft() };
}

/**
 * Unlocks the page with the PIN.
 * @param {string} pin
 */
export async function unlockWithPin(pin) {
  const tried = await tryPin(pin);
  if (tried.outcome === 'ok') {
    unlocked = true;
    announceParentMode();
  }
  return tried;
}

/**
 * Unlocks the page with the recovery code and lets a new PIN be set without
 * the old one. The code is not held up by the wait of wrong PINs: it cannot
 * be guessed, and it is what a parent who forgot the PIN has left.
 * @param {string} typed
 */
export async function unlockWithRecoveryCode(typed) {
  const current = record;
  if (!current || !(await secretMatches(current.recovery, normalizeRecoveryCode(typed), current.iterations))) return false;
  if (record !== current) return false;
  keep({ ...current, ...afterRightPin() });
  unlocked = true;
  recovered = true;
  announceParentMode();
  return true;
}

/**
 * Sets a PIN where none is set (or the stored one was unreadable), or after
 * the recovery code: a new record with a new recovery code, shown until
 * `recoveryCodeCopied`. The page stays unlocked for the parent who set it.
 * Resolves to whether it reached storage; `refused` when a PIN is set and
 * the recovery code was not given.
 * @param {string} pin
 * @returns {Promise<'saved' | 'not-saved' | 'refused'>}
 */
export async function setParentPin(pin) {
  if (record && !recovered) return 'refused';
  const code = newRecoveryCode();
  const saved = keep(await newParentRecord(pin, code));
  damaged = false;
  unlocked = true;
  recovered = false;
  freshCode = code;
  announceParentMode();
  return saved ? 'saved' : 'not-saved';
}

/**
 * Changes the PIN after the current one; the recovery code stays.
 * @param {string} oldPin
 * @param {string} newPin
 * @returns {Promise<PinTry & { saved: boolean }>}
 */
export async function changeParentPin(oldPin, newPin) {
  const tried = await tryPin(oldPin);
  if (tried.outcome !== 'ok' || !record) return { ...tried, saved: false };
  const saved = keep(await withNewPin(record, newPin));
  unlocked = true;
  announceParentMode();
  return { ...tried, saved };
}

function forgetPin() {
  const removed = removeStored(PARENT_KEY);
  record = null;
  damaged = false;
  unlocked = false;
  recovered = false;
  freshCode = null;
  announceParentMode();
  return removed;
}

/**
 * Switches parent mode off after the PIN: the record is removed.
 * @param {string} pin
 * @returns {Promise<PinTry & { saved: boolean }>}
 */
export async function removeParentPin(pin) {
  const tried = await tryPin(pin);
  if (tried.outcome !== 'ok') return { ...tried, saved: false };
  return { ...tried, saved: forgetPin() };
}

/** The desktop host's --reset-parent-pin, confirmed in the window: the record
 *  is removed without the PIN. */
export function removeParentPinForHost() {
  return forgetPin();
}

/** Locks the page again ("🔒 锁定", five minutes without input, the window
 *  hidden). A recovery code still on screen goes with it. */
export function lockParentMode() {
  if (!record || !unlocked) return;
  unlocked = false;
  recovered = false;
  freshCode = null;
  announceParentMode();
}

/** The parent has copied the recovery code: it is not shown again. */
export function recoveryCodeCopied() {
  freshCode = null;
  announceParentMode();
}
