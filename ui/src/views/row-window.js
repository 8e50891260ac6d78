// A long list draws only the rows near the view. A hidden tab keeps no style,
// so every showing of a tab styled each row of its lists again: hundreds of
// rows took a quarter of a second in the desktop window. The rows not drawn
// are stood in for by the list's padding, so every row keeps the place it
// would have in the whole list: a row at the height it had when last seen in
// view, a row never seen at the height most rows in view have (an editor's
// rows are all equally tall; a routine row is taller only when its text
// wraps). Lists of up to WHOLE_UP_TO rows are drawn whole, as before.
import { elementsOf, setMarkup } from '../lib/html.js';
import { RowHeights, WHOLE_UP_TO, rowsFromTop, rowsNearView, rowsToFollow } from '../rules/rows-in-view.js';
import { waitsForLayout } from './later-parts.js';

/** @typedef {import('../rules/rows-in-view.js').RowRange} RowRange */
/** @typedef {(position: number) => ReturnType<typeof import('../lib/html.js').html>} RowAt the markup of the row at a position */
/** @typedef {{ reuse?: boolean, perItem?: boolean, fields?: boolean }} WriteOptions how `setMarkup` writes the rows */

// How the settings editors' rows are written: a redraw keeps the rows whose
// markup and fields are as they were, and draws anew the rows that changed
// and those whose fields hold typing, which it replaces.
const FIELD_ROWS = { perItem: true, fields: true };

// A row and the gap below it until one has been measured: a routine row on a
// wide window.
const ASSUMED_HEIGHT = 56;

/**
 * Rows to draw, with the rows' heights and the list's width they were
 * measured at (0: not measured); `pageTop`, where the list began in the page
 * when last shown; `keep`, a drawn row to keep at its place on screen (its top
 * in the view) once they are drawn.
 * @typedef {RowRange & { heights: RowHeights, width: number, pageTop?: number, keep?: { row: Element, top: number } }} Placed
 */

/** What each list drew last, and how many rows it has. */
/** @type {WeakMap<HTMLElement, Placed & { count: number }>} */
const drawn = new WeakMap();

function viewHeight() {
  return window.innerHeight || document.documentElement.clientHeight;
}

/** @param {HTMLElement} box */
const gapOf = (box) => parseFloat(getComputedStyle(box).rowGap) || 0;

/**
 * The heights of a list's rows as they were last drawn, for `count` rows.
 * @param {HTMLElement} box
 * @param {number} count
 * @returns {{ heights: RowHeights, width: number }}
 */
function heightsKept(box, count) {
  const last = drawn.get(box);
  if (!last) return { heights: new RowHeights(count, ASSUMED_HEIGHT), width: 0 };
  return { heights: last.count === count ? last.heights : last.heights.forCount(count), width: last.width };
}

/**
 * The drawn rows in view, or null when none is: `index`, the first one's
 * place among the drawn rows; `top`, where it is in the view.
 * @param {HTMLElement} box
 * @returns {{ index: number, top: number, rows: HTMLElement[] } | null}
 */
function rowsInView(box) {
  const height = viewHeight();
  const children = /** @type {HTMLElement[]} */ ([...box.children]);
  const index = children.findIndex((row) => row.getBoundingClientRect().bottom > 0);
  if (index < 0) return null;
  const { top } = children[index].getBoundingClientRect();
  if (top >= height) return null;
  let end = index + 1;
  while (end < children.length && children[end].getBoundingClientRect().top < height) end++;
  return { index, top, rows: children.slice(index, end) };
}

/** @param {HTMLElement[]} rows */
const heightsOf = (rows) => rows.map((row) => row.getBoundingClientRect().height);

/**
 * The heights of a shown list's rows. Once per width of the list, the rows
 * not seen yet are assumed as tall as most of the rows in view (its first
 * drawn row when none is): a routine row whose text wraps is the exception.
 * @param {HTMLElement} box
 * @param {number} count
 * @param {ReturnType<typeof rowsInView>} [inView] the rows in view, when already found
 * @returns {{ heights: RowHeights, width: number }}
 */
function heightsNow(box, count, inView) {
  const kept = heightsKept(box, count);
  const width = box.clientWidth;
  if (kept.width === width) return kept;
  const first = box.firstElementChild;
  const measured = heightsOf((inView === undefined ? rowsInView(box) : inView)?.rows ?? (first instanceof HTMLElement ? [first] : []));
  if (measured.length === 0 || width === 0) return { heights: kept.heights, width: 0 };
  const usual = [...measured].sort((a, b) => a - b)[Math.floor((measured.length - 1) / 2)];
  return { heights: new RowHeights(count, usual + gapOf(box)), width };
}

/**
 * The list's padding stands in for the rows before and after the drawn ones.
 * @param {HTMLElement} box
 * @param {Placed} range
 * @param {number} count
 */
function standIn(box, { first, last, heights, width, pageTop }, count) {
  const inPart = count > WHOLE_UP_TO;
  box.style.paddingTop = inPart && first > 0 ? `${heights.offsetOf(first)}px` : '';
  box.style.paddingBottom = inPart && last < count ? `${heights.offsetOf(count) - heights.offsetOf(last)}px` : '';
  drawn.set(box, { first, last, heights, width, count, pageTop });
}

/**
 * Puts the row `range` keeps back at its place on screen.
 * @param {Placed} range
 */
function keepRowInPlace(range) {
  if (!range.keep?.row.isConnected) return;
  const moved = range.keep.row.getBoundingClientRect().top - range.keep.top;
  if (Math.abs(moved) >= 0.5) window.scrollBy(0, moved);
}

/** @param {RowRange} range @param {RowAt} rowAt */
function rowsOfRange(range, rowAt) {
  const rows = [];
  for (let position = range.first; position < range.last; position++) rows.push(rowAt(position));
  return rows;
}

/**
 * Where a shown list is: what `rowsNearView` and `rowsToFollow` take.
 * @param {HTMLElement} box
 * @param {number} count
 * @param {RowHeights} heights
 */
function placeOf(box, count, heights) {
  return { count, heights, top: box.getBoundingClientRect().top, viewHeight: viewHeight() };
}

/**
 * Draws a list of `count` rows anew: the rows near the view when `nearView`
 * (the list is on screen and stays where it is; rows already drawn that
 * still cover the view stay drawn), else from its top (its tab is hidden, or
 * opens at its top). Editors' rows are written as FIELD_ROWS unless `write`
 * says otherwise.
 * @param {HTMLElement} box
 * @param {number} count
 * @param {RowAt} rowAt
 * @param {boolean} nearView
 * @param {WriteOptions} [write]
 */
export function drawRows(box, count, rowAt, nearView, write = FIELD_ROWS) {
  // Only a long list on screen reads the layout: the others cost no more than
  // before they could be drawn in part.
  const placed = nearView && count > WHOLE_UP_TO;
  const { heights, width } = placed ? heightsNow(box, count) : heightsKept(box, count);
  const last = drawn.get(box);
  let pageTop = last?.pageTop;
  /** @type {RowRange} */
  let range;
  if (placed) {
    const where = placeOf(box, count, heights);
    pageTop = where.top + window.scrollY;
    range = (last?.count === count && last.heights === heights && rowsToFollow(last, where) === null && last) || rowsNearView(where, viewHeight());
  } else {
    range = rowsFromTop({ count, heights, viewHeight: viewHeight(), pageTop });
  }
  setMarkup(box, rowsOfRange(range, rowAt), write);
  standIn(box, { first: range.first, last: range.last, heights, width, pageTop }, count);
}

/**
 * The rows an on-screen long list should show now that the view has moved
 * (or the rows' height changed with the window's width), or null when its
 * drawn rows still do. The rows in view are measured on the way: their
 * heights stand in for them once they are no longer drawn. Lists drawn whole
 * need nothing.
 * @param {HTMLElement} box
 * @returns {Placed | null}
 */
export function rangeToFollow(box) {
  const last = drawn.get(box);
  // A list in a part that waits to be laid out has no rows to measure: it
  // follows once it is laid out.
  if (!last || last.count <= WHOLE_UP_TO || waitsForLayout(box)) return null;
  const inView = rowsInView(box);
  const { heights, width } = heightsNow(box, last.count, inView);
  if (!inView) {
    const where = placeOf(box, last.count, heights);
    const range = heights === last.heights ? rowsToFollow(last, where) : rowsNearView(where, where.viewHeight);
    return range && { ...range, heights, width, pageTop: where.top + window.scrollY };
  }
  const gap = gapOf(box);
  const position = last.first + inView.index;
  heightsOf(inView.rows).forEach((height, k) => heights.learn(position + k, height + gap));
  // The list's top as the first row in view tells it: the rows above it stand
  // in at their heights, and the rows may have grown or shrunk with the
  // window's width, which moves every stand-in.
  const where = { count: last.count, heights, top: inView.top - heights.offsetOf(position), viewHeight: viewHeight() };
  const range = heights === last.heights ? rowsToFollow(last, where) : rowsNearView(where, where.viewHeight);
  return range && { ...range, heights, width, pageTop: where.top + window.scrollY, keep: { row: inView.rows[0], top: inView.top } };
}

/**
 * A hidden tab's panel is laid out, unseen (see app/tabs.js): each long list
 * in it that has not been shown yet learns where it will begin in the page,
 * the panel beginning at `shownTop`, so that the tab's first opening draws
 * the rows near the view of a page at its top, as later openings do. Reads
 * the layout, which lays the panel out.
 * @param {HTMLElement} panel
 * @param {number} shownTop
 */
export function learnPlacesUnseen(panel, shownTop) {
  const panelTop = panel.getBoundingClientRect().top;
  for (const box of panel.querySelectorAll('[id]')) {
    const last = box instanceof HTMLElement ? drawn.get(box) : undefined;
    if (last && last.pageTop === undefined) last.pageTop = shownTop + box.getBoundingClientRect().top - panelTop;
  }
}

/**
 * The rows of a long list from its top, or null when it is drawn whole or
 * already from its top.
 * @param {HTMLElement} box
 * @returns {Placed | null}
 */
export function rangeFromTop(box) {
  const last = drawn.get(box);
  if (!last || last.count <= WHOLE_UP_TO) return null;
  const range = rowsFromTop({ count: last.count, heights: last.heights, viewHeight: viewHeight(), pageTop: last.pageTop });
  return range.first === last.first && range.last === last.last ? null : { ...range, heights: last.heights, width: last.width, pageTop: last.pageTop };
}

/**
 * Takes the focus off a field or button whose row `range` leaves out: its
 * change is committed as when the user moves on, before the row goes.
 * @param {HTMLElement} box
 * @param {RowRange} range
 */
export function releaseFocusLeaving(box, range) {
  const focused = document.activeElement;
  if (!(focused instanceof HTMLElement) || !box.contains(focused)) return;
  const last = drawn.get(box);
  if (!last) return;
  const row = [...box.children].findIndex((child) => child.contains(focused));
  const position = last.first + row;
  if (row >= 0 && (position < range.first || position >= range.last)) focused.blur();
}

/**
 * Moves a long list's drawn rows to `range`: rows in both ranges stay as they
 * are, typing and focus included; rows that leave go, and the rows that come
 * are drawn from `rowAt`.
 * @param {HTMLElement} box
 * @param {Placed} range
 * @param {RowAt} rowAt
 */
export function shiftRows(box, range, rowAt) {
  const last = drawn.get(box);
  if (!last) return;
  const keepFirst = Math.max(range.first, last.first);
  const keepLast = Math.min(range.last, last.last);
  if (keepFirst >= keepLast) {
    setMarkup(box, rowsOfRange(range, rowAt), FIELD_ROWS);
  } else {
    const rows = [...box.children];
    for (const row of rows.slice(0, keepFirst - last.first)) row.remove();
    for (const row of rows.slice(keepLast - last.first)) row.remove();
    box.prepend(...elementsOf(rowsOfRange({ first: range.first, last: keepFirst }, rowAt)));
    box.append(...elementsOf(rowsOfRange({ first: keepLast, last: range.last }, rowAt)));
  }
  standIn(box, range, last.count);
  keepRowInPlace(range);
}

/**
 * Moves the drawn rows of a long list written item by item (`perItem`) to
 * `range`: the rows in both ranges stay.
 * @param {HTMLElement} box
 * @param {Placed} range
 * @param {RowAt} rowAt
 */
export function slideRows(box, range, rowAt) {
  const last = drawn.get(box);
  if (!last) return;
  setMarkup(box, rowsOfRange(range, rowAt), { perItem: true });
  standIn(box, range, last.count);
  keepRowInPlace(range);
}

/**
 * The lists written item by item that follow the view: each gives the range
 * it should show now, if any.
 * @type {(() => { box: HTMLElement, range: Placed, rowAt: RowAt } | null)[]}
 */
const following = [];

/**
 * The moves of several lists at once, of which only the first keeps its row
 * on screen: one row kept keeps the view where it was; a second one, kept
 * after it, would move it again.
 * @template {{ range: Placed }} Move
 * @param {Move[]} moves
 * @returns {Move[]}
 */
export function keepingOneRow(moves) {
  const kept = moves.find(({ range }) => range.keep);
  return moves.map((move) => (move === kept ? move : { ...move, range: { ...move.range, keep: undefined } }));
}

/** The page scrolled or the window changed its size: the shown lists draw the
 *  rows that came near the view. */
function followView() {
  const moves = following.map((rangeNow) => rangeNow()).filter((move) => move !== null);
  for (const { box, range, rowAt } of keepingOneRow(moves)) slideRows(box, range, rowAt);
}

let frameAsked = false;

/** The lists follow the view in the next frame, before it is painted: once,
 *  however many lists of a tab that opens ask. */
function followInNextFrame() {
  if (frameAsked) return;
  frameAsked = true;
  requestAnimationFrame(() => {
    frameAsked = false;
    followView();
  });
}

/**
 * A list of a tab, written item by item, that draws only the rows near the
 * view once it is long, and follows the page's scroll and the window's size.
 * Drawing returns the rows it drew from, with what else `rowsNow` told.
 * @template {{ count: number, rowAt: RowAt }} Rows
 * @param {string} boxId the list's element
 * @param {string} tab the tab it sits on
 * @param {() => Rows} rowsNow its rows as the records hold them now
 * @param {ReturnType<typeof import('../lib/html.js').html>} [empty] what it shows when it has no row
 */
export function listInView(boxId, tab, rowsNow, empty) {
  const shown = () => document.getElementById('tab-' + tab)?.classList.contains('active') === true;
  /** @param {boolean} nearView @returns {Rows} */
  const draw = (nearView) => {
    const box = document.getElementById(boxId);
    const rows = rowsNow();
    if (!box) return rows;
    drawRows(box, rows.count, rows.rowAt, nearView, { perItem: true });
    if (rows.count === 0 && empty) setMarkup(box, empty);
    return rows;
  };
  const rangeNow = () => {
    const box = document.getElementById(boxId);
    const range = box && shown() ? rangeToFollow(box) : null;
    return box && range && { box, range, rowAt: rowsNow().rowAt };
  };
  return {
    /** After a change: the rows where the user is; from the top while the tab is hidden. */
    render: () => draw(shown()),
    /** The tab opens, at its top: a long list measures its rows before the first frame is painted. */
    show() {
      followInNextFrame();
      return draw(false);
    },
    /** From now on the list follows the view. */
    follow() {
      following.push(rangeNow);
      if (following.length > 1) return;
      window.addEventListener('scroll', followView, { passive: true });
      window.addEventListener('resize', followView);
    },
  };
}
