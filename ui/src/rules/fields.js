// Reading the fields of records. Records come from storage and imported files
// and are never validated field by field, so a field may hold a number, a
// list, null or nothing at all; every view reads fields through these.

/**
 * True for an object that is neither null nor a list.
 * @param {unknown} value
 * @returns {value is Record<string, any>}
 */
export function isPlainObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/**
 * A field as text: strings as they are, finite numbers written out, anything
 * else (missing, null, lists and objects from a damaged file) as the empty text.
 * @param {unknown} value
 * @returns {string}
 */
export function fieldText(value) {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

/**
 * A field as a number: numbers and numeric texts count, anything else
 * (missing, empty, damaged) is 0.
 * @param {unknown} value
 * @returns {number}
 */
export function asNumber(value) {
  if (typeof value === 'number') return Number.isFinite(value) ? value : 0;
  if (typeof value === 'string' && value.trim() !== '') {
    const n = Number(value);
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

/**
 * The entry as an object to read fields from: an empty one for a damaged entry.
 * @param {unknown} value
 * @returns {Record<string, any>}
 */
export function asRecord(value) {
  return isPlainObject(value) ? value : {};
}
