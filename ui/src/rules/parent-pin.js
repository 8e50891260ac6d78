// The parent's PIN and recovery code as they are kept: never the secret
// itself, only a random salt and a PBKDF2-SHA-256 hash of it (Web Crypto). A
// PIN has 4 to 8 digits, so the hash alone does not make it hard to guess; the
// wait after wrong tries does (parent-lockout.js). The recovery code, twelve
// characters from a 31-letter alphabet (about 59 bits), is beyond guessing.
import { isPlainObject } from './fields.js';

/** Iterations of new hashes; a stored record keeps the count it was made with. */
export const PIN_ITERATIONS = 210_000;
const FEWEST_ITERATIONS = 100_000;
// A stored count far above any real one would freeze the page while it hashes.
const MOST_ITERATIONS = 10_000_000;
const SALT_BYTES = 16;
const HASH_BYTES = 32;

// No 0/O, 1/I/L: a code copied by hand and typed in again must not be misread.
const RECOVERY_ALPHABET = 'ABCDEFGHJKMNPQRSTUVWXYZ23456789';
export const RECOVERY_LENGTH = 12;

export const PIN_FORMAT = 'PIN 须为 4 到 8 位数字';
export const PIN_MISMATCH = '两次输入的 PIN 不一致';

/** @typedef {{ salt: string, hash: string }} SecretHash */
/**
 * The stored parent record. `wrong` counts wrong PINs in a row, `waitUntil`
 * is the end of the current wait in ms since 1970 (0: none).
 * @typedef {object} ParentRecord
 * @property {1} v
 * @property {number} iterations
 * @property {SecretHash} pin
 * @property {SecretHash} recovery
 * @property {number} wrong
 * @property {number} waitUntil
 */
/** @typedef {(count: number) => Uint8Array} RandomBytes */

/** @type {RandomBytes} */
const cryptoRandom = (count) => globalThis.crypto.getRandomValues(new Uint8Array(count));

/**
 * What is wrong with a new PIN and its repetition, or null when it will do.
 * @param {string} pin
 * @param {string} again
 */
export function newPinProblem(pin, again) {
  if (!/^\d{4,8}$/.test(pin)) return PIN_FORMAT;
  if (pin !== again) return PIN_MISMATCH;
  return null;
}

/** @param {Uint8Array} bytes */
function hexOf(bytes) {
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

/** @param {string} hex */
function bytesOf(hex) {
  return Uint8Array.from(hex.match(/../g) ?? [], (pair) => Number.parseInt(pair, 16));
}

/**
 * PBKDF2-SHA-256 of `secret` with the salt given in hex; the hash in hex.
 * @param {string} secret
 * @param {string} salt
 * @param {number} iterations
 */
export async function hashSecret(secret, salt, iterations) {
  const subtle = globalThis.crypto.subtle;
  const key = await subtle.importKey('raw', new TextEncoder().encode(secret), 'PBKDF2', false, ['deriveBits']);
  const bits = await subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: bytesOf(salt), iterations }, key, HASH_BYTES * 8);
  return hexOf(new Uint8Array(bits));
}

/**
 * A fresh salt and the hash of `secret` under it.
 * @param {string} secret
 * @param {number} iterations
 * @param {RandomBytes} randomBytes
 * @returns {Promise<SecretHash>}
 */
async function protect(secret, iterations, randomBytes) {
  const salt = hexOf(randomBytes(SALT_BYTES));
  return { salt, hash: await hashSecret(secret, salt, iterations) };
}

/**
 * True when `secret` hashes to the stored hash. Every character is compared,
 * so the time taken does not tell how much of a guess was right.
 * @param {SecretHash} stored
 * @param {string} secret
 * @param {number} iterations
 */
export async function secretMatches(stored, secret, iterations) {
  const hash = await hashSecret(secret, stored.salt, iterations);
  let difference = hash.length ^ stored.hash.length;
  for (let i = 0; i < hash.length; i++) difference |= hash.charCodeAt(i) ^ stored.hash.charCodeAt(i);
  return difference === 0;
}

/**
 * Twelve characters of the recovery alphabet, each equally likely.
 * @param {RandomBytes} [randomBytes]
 */
export function newRecoveryCode(randomBytes = cryptoRandom) {
  // 248 is the largest multiple of 31 below 256: bytes above it are dropped
  // so that no character comes up more often than another.
  const limit = 256 - (256 % RECOVERY_ALPHABET.length);
  let code = '';
  while (code.length < RECOVERY_LENGTH) {
    for (const byte of randomBytes(RECOVERY_LENGTH)) {
      if (byte < limit && code.length < RECOVERY_LENGTH) code += RECOVERY_ALPHABET[byte % RECOVERY_ALPHABET.length];
    }
  }
  return code;
}

/**
 * The code in groups of four, as it is shown for copying: ABCD-EFGH-JKMN.
 * @param {string} code
 */
export function recoveryCodeText(code) {
  return code.match(/.{1,4}/g)?.join('-') ?? '';
}

/**
 * A typed code as it is checked: capitals, without the blanks and dashes a
 * copy by hand may have.
 * @param {string} typed
 */
export function normalizeRecoveryCode(typed) {
  return typed.toUpperCase().replace(/[\s-]+/g, '');
}

/**
 * A new record for `pin` and `recoveryCode`, with no wrong tries.
 * @param {string} pin
 * @param {string} recoveryCode
 * @param {{ iterations?: number, randomBytes?: RandomBytes }} [options]
 * @returns {Promise<ParentRecord>}
 */
export async function newParentRecord(pin, recoveryCode, { iterations = PIN_ITERATIONS, randomBytes = cryptoRandom } = {}) {
  return {
    v: 1,
    iterations,
    pin: await protect(pin, iterations, randomBytes),
    recovery: await protect(normalizeRecoveryCode(recoveryCode), iterations, randomBytes),
    wrong: 0,
    waitUntil: 0,
  };
}

/**
 * The record with a new PIN (a new salt too); the recovery code stays.
 * @param {ParentRecord} record
 * @param {string} pin
 * @param {{ randomBytes?: RandomBytes }} [options]
 * @returns {Promise<ParentRecord>}
 */
export async function withNewPin(record, pin, { randomBytes = cryptoRandom } = {}) {
  return { ...record, pin: await protect(pin, record.iterations, randomBytes), wrong: 0, waitUntil: 0 };
}

/**
 * @param {unknown} value
 * @param {number} bytes
 */
function isHex(value, bytes) {
  return typeof value === 'string' && value.length === bytes * 2 && /^[0-9a-f]+$/.test(value);
}

/** @param {unknown} value */
function isSecretHash(value) {
  return isPlainObject(value) && isHex(value.salt, SALT_BYTES) && isHex(value.hash, HASH_BYTES);
}

/** @param {unknown} value */
function countOrZero(value) {
  return Number.isSafeInteger(value) && /** @type {number} */ (value) > 0 ? /** @type {number} */ (value) : 0;
}

/**
 * The stored value as a record, or null when it cannot be one (then no PIN
 * counts as set). Damaged counts of wrong tries read as none: the PIN itself
 * is what must be intact.
 * @param {unknown} value
 * @returns {ParentRecord | null}
 */
export function parentRecordOf(value) {
  if (!isPlainObject(value) || value.v !== 1) return null;
  const { iterations } = value;
  if (!Number.isSafeInteger(iterations) || iterations < FEWEST_ITERATIONS || iterations > MOST_ITERATIONS) return null;
  if (!isSecretHash(value.pin) || !isSecretHash(value.recovery)) return null;
  return {
    v: 1,
    iterations,
    pin: { salt: value.pin.salt, hash: value.pin.hash },
    recovery: { salt: value.recovery.salt, hash: value.recovery.hash },
    wrong: countOrZero(value.wrong),
    waitUntil: countOrZero(value.waitUntil),
  };
}
