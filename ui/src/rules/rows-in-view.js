// Which rows of a long list to draw: those in view and a margin around them.
// Positions count from the list's first row; `top` is where the list begins
// relative to the top of the view (negative once it is scrolled past), and
// `heights` tells where each row is.

/** Lists up to this long are drawn whole. */
export const WHOLE_UP_TO = 30;

/** @typedef {{ first: number, last: number }} RowRange positions first to last, the last excluded */

/**
 * The heights of a list's rows, each with the gap below it: those learnt
 * where a row has been measured, an assumed one for the others.
 */
export class RowHeights {
  /**
   * @param {number} count
   * @param {number} assumed
   */
  constructor(count, assumed) {
    this.count = count;
    this.assumed = assumed;
    /** @type {Map<number, number>} */
    this.learnt = new Map();
    /** @type {number[] | null} where each row begins, and the list's end; worked out when asked for */
    this.starts = null;
  }

  /**
   * The heights of the list once it holds `count` rows: what was learnt of
   * each position it still has is kept. A row taken out of the list or put
   * into it moves the rows after it by one place, so those heights hold until
   * the rows are measured again; the rows before it are where they were.
   * @param {number} count
   */
  forCount(count) {
    const heights = new RowHeights(count, this.assumed);
    for (const [position, height] of this.learnt) if (position < count) heights.learnt.set(position, height);
    return heights;
  }

  /** @param {number} position */
  heightOf(position) {
    return this.learnt.get(position) ?? this.assumed;
  }

  /**
   * @param {number} position
   * @param {number} height
   */
  learn(position, height) {
    if (position < 0 || position >= this.count || this.heightOf(position) === height) return;
    this.learnt.set(position, height);
    this.starts = null;
  }

  /**
   * Where the row at `position` begins, from the list's top; `count` gives
   * the list's height.
   * @param {number} position
   */
  offsetOf(position) {
    if (this.learnt.size === 0) return position * this.assumed;
    return this.#starts()[position];
  }

  /**
   * The position of the row at `offset` from the list's top, with the part
   * of that row above the offset as a fraction. Beyond the list's ends rows
   * go on at the assumed height.
   * @param {number} offset
   */
  positionAt(offset) {
    if (this.learnt.size === 0 || offset < 0) return offset / this.assumed;
    const starts = this.#starts();
    if (offset >= starts[this.count]) return this.count + (offset - starts[this.count]) / this.assumed;
    let low = 0;
    let high = this.count - 1;
    while (low < high) {
      const middle = Math.ceil((low + high) / 2);
      if (starts[middle] <= offset) low = middle;
      else high = middle - 1;
    }
    return low + (offset - starts[low]) / this.heightOf(low);
  }

  #starts() {
    if (!this.starts) {
      const starts = [0];
      for (let position = 0; position < this.count; position++) starts.push(starts[position] + this.heightOf(position));
      this.starts = starts;
    }
    return this.starts;
  }
}

/**
 * The rows from `margin` above the view to `margin` below it. A list out of
 * reach still draws its row nearest the view: rows are a gap apart, and only
 * a drawn row keeps the list from collapsing as an empty one does.
 * @param {{ count: number, heights: RowHeights, top: number, viewHeight: number }} where
 * @param {number} margin
 * @returns {RowRange}
 */
export function rowsNearView({ count, heights, top, viewHeight }, margin) {
  if (count <= WHOLE_UP_TO) return { first: 0, last: count };
  const first = Math.min(count - 1, Math.max(0, Math.floor(heights.positionAt(-top - margin))));
  const last = Math.min(count, Math.max(first + 1, Math.ceil(heights.positionAt(viewHeight - top + margin))));
  return { first, last };
}

/**
 * The rows to draw for a list whose tab opens at its top. Where the list
 * began in the page when last shown (`pageTop`) is where it will be: the rows
 * near the view, which for a list far down the page is its first row alone.
 * A list not shown yet: two views' worth from its first row.
 * @param {{ count: number, heights: RowHeights, viewHeight: number, pageTop?: number }} where
 * @returns {RowRange}
 */
export function rowsFromTop({ count, heights, viewHeight, pageTop }) {
  if (count <= WHOLE_UP_TO) return { first: 0, last: count };
  if (pageTop !== undefined) return rowsNearView({ count, heights, top: pageTop, viewHeight }, viewHeight);
  return { first: 0, last: Math.min(count, Math.ceil(heights.positionAt(2 * viewHeight))) };
}

/**
 * The rows to draw instead of `drawn` once the view has moved, or null while
 * `drawn` still reaches half a view beyond it on both sides. A new range
 * reaches a whole view beyond, so that slow scrolling redraws rarely.
 * @param {RowRange} drawn
 * @param {{ count: number, heights: RowHeights, top: number, viewHeight: number }} where
 * @returns {RowRange | null}
 */
export function rowsToFollow(drawn, where) {
  const needed = rowsNearView(where, where.viewHeight / 2);
  if (drawn.first <= needed.first && drawn.last >= needed.last) return null;
  return rowsNearView(where, where.viewHeight);
}
