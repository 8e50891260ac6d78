// A long editor draws only the rows near the view. A hidden tab keeps no
// style, so every showing of the settings tab styled each drawn row's fields
// and buttons again: hundreds of rows took a quarter of a second in the
// desktop window. An editor's rows are all equally tall (their fields never
// wrap their text), so the rows not drawn are stood in for by the list's
// padding, and every row keeps the place it would have in the whole list.
// Lists of up to WHOLE_UP_TO rows are drawn whole, as before.
import { elementsOf, setMarkup } from '../../lib/html.js';
import { WHOLE_UP_TO, rowsFromTop, rowsNearView, rowsToFollow } from '../../rules/rows-in-view.js';

/** @typedef {import('../../rules/rows-in-view.js').RowRange} RowRange */
/** @typedef {(position: number) => ReturnType<typeof import('../../lib/html.js').html>} RowAt the markup of the row at a position */

// A row and the gap below it until one has been measured: a routine row on a
// wide window.
const ASSUMED_PITCH = 56;

/**
 * Rows to draw, with a row's height and the list's gap (`pitch`) and the
 * list's width it was measured at (0: not measured); `keep`, a drawn row to
 * keep at its place on screen (its top in the view) once they are drawn.
 * @typedef {RowRange & { pitch: number, width: number, keep?: { row: Element, top: number } }} Placed
 */

/** What each list drew last, and how many rows it has. */
/** @type {WeakMap<HTMLElement, Placed & { count: number }>} */
const drawn = new WeakMap();

function viewHeight() {
  return window.innerHeight || document.documentElement.clientHeight;
}

/**
 * The pitch of a shown list's rows: measured once per width of the list, on
 * its first drawn row, which is laid out for real for it (a row out of view
 * may still wear its stand-in size).
 * @param {HTMLElement} box
 * @returns {{ pitch: number, width: number }}
 */
function pitchNow(box) {
  const last = drawn.get(box);
  const width = box.clientWidth;
  if (last && last.width === width) return { pitch: last.pitch, width };
  const row = box.firstElementChild;
  if (!(row instanceof HTMLElement) || width === 0) return { pitch: last?.pitch ?? ASSUMED_PITCH, width: 0 };
  row.style.contentVisibility = 'visible';
  const { height } = row.getBoundingClientRect();
  row.style.contentVisibility = '';
  return { pitch: height + (parseFloat(getComputedStyle(box).rowGap) || 0), width };
}

/**
 * The list's padding stands in for the rows before and after the drawn ones.
 * @param {HTMLElement} box
 * @param {Placed} range
 * @param {number} count
 */
function standIn(box, { first, last, pitch, width }, count) {
  const inPart = count > WHOLE_UP_TO;
  box.style.paddingTop = inPart && first > 0 ? `${first * pitch}px` : '';
  box.style.paddingBottom = inPart && last < count ? `${(count - last) * pitch}px` : '';
  drawn.set(box, { first, last, pitch, width, count });
}

/** @param {RowRange} range @param {RowAt} rowAt */
function rowsOfRange(range, rowAt) {
  const rows = [];
  for (let position = range.first; position < range.last; position++) rows.push(rowAt(position));
  return rows;
}

/**
 * Draws a list of `count` rows anew: the rows near the view when `nearView`
 * (the list is on screen and stays where it is), else from its top (its tab
 * is hidden, or opens at its top). The fields' typing is replaced.
 * @param {HTMLElement} box
 * @param {number} count
 * @param {RowAt} rowAt
 * @param {boolean} nearView
 */
export function drawRows(box, count, rowAt, nearView) {
  // Only a long list on screen reads the layout: the others cost no more than
  // before they could be drawn in part.
  const placed = nearView && count > WHOLE_UP_TO;
  const last = drawn.get(box);
  const { pitch, width } = placed ? pitchNow(box) : { pitch: last?.pitch ?? ASSUMED_PITCH, width: last?.width ?? 0 };
  const range = placed ? rowsNearView(placeOf(box, count, pitch), viewHeight()) : rowsFromTop({ count, pitch, viewHeight: viewHeight() });
  setMarkup(box, rowsOfRange(range, rowAt), { reuse: false });
  standIn(box, { ...range, pitch, width }, count);
}

/**
 * Where a shown list is: what `rowsNearView` and `rowsToFollow` take.
 * @param {HTMLElement} box
 * @param {number} count
 * @param {number} pitch
 */
function placeOf(box, count, pitch) {
  return { count, pitch, top: box.getBoundingClientRect().top, viewHeight: viewHeight() };
}

/**
 * The rows an on-screen long list should show now that the view has moved
 * (or the rows' height changed with the window's width), with their pitch, or
 * null when its drawn rows still do. Lists drawn whole need nothing.
 * @param {HTMLElement} box
 * @returns {Placed | null}
 */
export function rangeToFollow(box) {
  const last = drawn.get(box);
  if (!last || last.count <= WHOLE_UP_TO) return null;
  const { pitch, width } = pitchNow(box);
  const where = placeOf(box, last.count, pitch);
  if (Math.abs(pitch - last.pitch) < 0.5) {
    const range = rowsToFollow(last, where);
    return range && { ...range, pitch, width };
  }
  // The rows grew or shrank (with the window's width, say), which moves every
  // stand-in: the first drawn row in view stays where it is on screen.
  const inView = [...box.children].findIndex((row) => {
    const { top, bottom } = row.getBoundingClientRect();
    return bottom > 0 && top < where.viewHeight;
  });
  if (inView < 0) return { ...rowsNearView(where, where.viewHeight), pitch, width };
  const row = box.children[inView];
  const top = row.getBoundingClientRect().top;
  const listTop = top - (last.first + inView) * pitch;
  return { ...rowsNearView({ ...where, top: listTop }, where.viewHeight), pitch, width, keep: { row, top } };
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
  const range = rowsFromTop({ count: last.count, pitch: last.pitch, viewHeight: viewHeight() });
  return range.first === last.first && range.last === last.last ? null : { ...range, pitch: last.pitch, width: last.width };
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
    setMarkup(box, rowsOfRange(range, rowAt), { reuse: false });
  } else {
    const rows = [...box.children];
    for (const row of rows.slice(0, keepFirst - last.first)) row.remove();
    for (const row of rows.slice(keepLast - last.first)) row.remove();
    box.prepend(...elementsOf(rowsOfRange({ first: range.first, last: keepFirst }, rowAt)));
    box.append(...elementsOf(rowsOfRange({ first: keepLast, last: range.last }, rowAt)));
  }
  standIn(box, range, last.count);
  if (range.keep?.row.isConnected) window.scrollBy(0, range.keep.row.getBoundingClientRect().top - range.keep.top);
}
