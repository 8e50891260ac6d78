// Copies with JSON semantics: the sample data, the records, the settings draft,
// an imported file and the text set never share a list or an object.

/**
 * A JSON round trip; undefined stays undefined.
 * @template T
 * @param {T} value
 * @returns {T}
 */
export function deepCopy(value) {
  return value === undefined ? value : JSON.parse(JSON.stringify(value));
}
