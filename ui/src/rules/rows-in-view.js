// Which rows of a long list of equally tall rows to draw: those in view and a
// margin around them. Positions count from the list's first row; `top` is
// where the list begins relative to the top of the view (negative once it is
// scrolled past), `pitch` a row's height with the gap below it.

/** Lists up to this long are drawn whole. */
export const WHOLE_UP_TO = 60;

/** @typedef {{ first: number, last: number }} RowRange positions first to last, the last excluded */

/**
 * The rows from `margin` above the view to `margin` below it. A list out of
 * reach still draws its row nearest the view: rows are a gap apart, and only
 * a drawn row keeps the list from collapsing as an empty one does.
 * @param {{ count: number, pitch: number, top: number, viewHeight: number }} where
 * @param {number} margin
 * @returns {RowRange}
 */
export function rowsNearView({ count, pitch, top, viewHeight }, margin) {
  if (count <= WHOLE_UP_TO) return { first: 0, last: count };
  const first = Math.min(count - 1, Math.max(0, Math.floor((-top - margin) / pitch)));
  const last = Math.min(count, Math.max(first + 1, Math.ceil((viewHeight - top + margin) / pitch)));
  return { first, last };
}

/**
 * The rows to draw for a list shown from its top, or whose place is not known
 * (its tab is hidden): two views' worth from the first.
 * @param {{ count: number, pitch: number, viewHeight: number }} where
 * @returns {RowRange}
 */
export function rowsFromTop({ count, pitch, viewHeight }) {
  if (count <= WHOLE_UP_TO) return { first: 0, last: count };
  return { first: 0, last: Math.min(count, Math.ceil((2 * viewHeight) / pitch)) };
}

/**
 * The rows to draw instead of `drawn` once the view has moved, or null while
 * `drawn` still reaches half a view beyond it on both sides. A new range
 * reaches a whole view beyond, so that slow scrolling redraws rarely.
 * @param {RowRange} drawn
 * @param {{ count: number, pitch: number, top: number, viewHeight: number }} where
 * @returns {RowRange | null}
 */
export function rowsToFollow(drawn, where) {
  const needed = rowsNearView(where, where.viewHeight / 2);
  if (drawn.first <= needed.first && drawn.last >= needed.last) return null;
  return rowsNearView(where, where.viewHeight);
}
