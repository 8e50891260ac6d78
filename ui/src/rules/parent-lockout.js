// The wait after wrong PINs: five wrong in a row are free, the fifth starts a
// wait of 30 seconds, and every further wrong one (after the wait) a wait
// twice as long as the one before: 60 s, 2 min, 4 min … up to a day. A right
// PIN ends the count. During a wait no PIN is tried, the right one neither.

export const FREE_TRIES = 5;
export const FIRST_WAIT_MS = 30_000;
export const LONGEST_WAIT_MS = 24 * 60 * 60_000;

/** @typedef {{ wrong: number, waitUntil: number }} Lockout */

/**
 * How long the wait is after `wrong` wrong PINs in a row (0: no wait).
 * @param {number} wrong
 */
export function waitAfter(wrong) {
  if (wrong < FREE_TRIES) return 0;
  // Past 2^12 the cap has long been reached; the exponent stays small.
  return Math.min(LONGEST_WAIT_MS, FIRST_WAIT_MS * 2 ** Math.min(wrong - FREE_TRIES, 12));
}

/**
 * The count after one more wrong PIN at `nowMs`, and the wait it starts.
 * @param {Lockout} lockout
 * @param {number} nowMs
 * @returns {Lockout}
 */
export function afterWrongPin(lockout, nowMs) {
  const wrong = lockout.wrong + 1;
  const wait = waitAfter(wrong);
  return { wrong, waitUntil: wait > 0 ? nowMs + wait : 0 };
}

/** The count after a right PIN. @returns {Lockout} */
export function afterRightPin() {
  return { wrong: 0, waitUntil: 0 };
}

/**
 * Milliseconds until a PIN may be tried again (0: now).
 * @param {Lockout} lockout
 * @param {number} nowMs
 */
export function waitLeft(lockout, nowMs) {
  return Math.max(0, lockout.waitUntil - nowMs);
}

/**
 * "PIN 错误次数过多，请 N 秒后再试", in minutes from one minute and in hours
 * from one hour, always rounded up.
 * @param {number} ms more than 0
 */
export function waitText(ms) {
  const seconds = Math.ceil(ms / 1000);
  let span = `${seconds} 秒`;
  if (seconds > 3600) span = `${Math.ceil(seconds / 3600)} 小时`;
  else if (seconds > 60) span = `${Math.ceil(seconds / 60)} 分钟`;
  return `PIN 错误次数过多，请 ${span}后再试`;
}
