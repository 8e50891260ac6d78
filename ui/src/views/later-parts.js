// Parts of a tab that lie below the view when the tab opens (the check tab's
// holiday overview, the settings tab's cards after the profile, each marked
// `data-later`, and the rows of its lists, marked `data-later-rows` on the
// list) are styled and laid out just after the frame that shows the tab, not
// in it: a hidden panel keeps no style, and in the desktop window styling the
// overview again took 5–8 ms of every opening of its tab, the settings cards
// below the view 14 ms, the routine editor's rows below the view 2–3 ms.
// Until then such a part keeps the height it last had, so the page is as tall
// as before, and its contents are not even styled. A part whose place is not
// known yet (a row drawn anew since), that reaches into the view, or that was
// last laid out in a window of another width (where the page above it may be
// taller or shorter), is drawn at once. The place is learnt each time the
// part is laid out where it is shown, and first when its tab is laid out
// unseen ahead of its first visit; it is checked again in the frame that
// shows the tab, once the tab is drawn.

import { afterFrameOf } from '../lib/after-frame.js';

const LATER = 'drawn-later';

/** The parts of a panel that may wait: marked ones, and the rows of marked lists. */
const PARTS = '[data-later], [data-later-rows] > *';

/**
 * @param {HTMLElement} panel
 * @returns {NodeListOf<HTMLElement>}
 */
const partsOf = (panel) => /** @type {NodeListOf<HTMLElement>} */ (panel.querySelectorAll(PARTS));

/**
 * True while `element` lies in a part that waits to be laid out.
 * @param {Element} element
 */
export function waitsForLayout(element) {
  return element.closest('.' + LATER) !== null;
}

/**
 * Where each part began in the page and how tall it was, when last laid out, and the window's width then.
 * @type {WeakMap<Element, { top: number, height: number, width: number }>}
 */
const places = new WeakMap();

/**
 * Lets a waiting part be laid out, at its own height.
 * @param {HTMLElement} part
 */
function release(part) {
  if (!part.classList.contains(LATER)) return;
  part.classList.remove(LATER);
  part.style.height = '';
}

/**
 * Learns where a part is laid out: `offset` is what its box's top lacks of
 * its top in the page.
 * @param {HTMLElement} part
 * @param {number} offset
 */
function learnPlace(part, offset) {
  const { top, height } = part.getBoundingClientRect();
  places.set(part, { top: top + offset, height, width: window.innerWidth });
}

/**
 * What runs each time waiting parts have been laid out.
 * @type {(() => void)[]}
 */
const afterLayout = [];

/**
 * Runs `then` each time waiting parts have been laid out: a long list in one
 * follows the view then, which may have moved while it waited.
 * @param {() => void} then
 */
export function whenPartsLaidOut(then) {
  afterLayout.push(then);
}

/**
 * Learns where the parts of a shown panel are, laying them out if they wait.
 * @param {HTMLElement} panel
 */
function drawWaitingParts(panel) {
  const shown = panel.classList.contains('active');
  let waited = false;
  for (const part of partsOf(panel)) {
    waited ||= waitsForLayout(part);
    release(part);
    if (shown) learnPlace(part, window.scrollY);
  }
  if (waited && shown) for (const then of afterLayout) then();
}

/**
 * A hidden tab's panel is laid out, unseen (see app/tabs.js): its parts learn
 * where they will lie in the page, the panel beginning at `shownTop`, so that
 * the tab's first opening can already leave those below the view for later.
 * Reads the layout, which lays the panel out.
 * @param {HTMLElement} panel
 * @param {number} shownTop
 */
export function learnLaterPlacesUnseen(panel, shownTop) {
  const offset = shownTop - panel.getBoundingClientRect().top;
  for (const part of partsOf(panel)) learnPlace(part, offset);
}

/**
 * Lays out at once the waiting parts of the panel that holds `element`, which
 * is about to be brought into view (a guide's heading, a card the page
 * scrolls to): an element not laid out cannot be scrolled to.
 * @param {Element} element
 */
export function drawPartsAround(element) {
  const panel = waitsForLayout(element) ? element.closest('.tab-panel') : null;
  if (panel instanceof HTMLElement) drawWaitingParts(panel);
}

/**
 * The panel opens at the top of the page: its parts known to lie below the
 * view wait until the frame that shows it has been drawn. The place they
 * were last laid out at is checked in that frame, once the tab is drawn: a
 * part that the page above it, shorter now, brought into the view is drawn
 * in it after all. The others are laid out, and every part learns where it
 * lies, once the browser has drawn that frame.
 * @param {HTMLElement} panel
 */
export function drawPartsBelowViewLater(panel) {
  const parts = partsOf(panel);
  if (parts.length === 0) return;
  /** @type {HTMLElement[]} */
  const waiting = [];
  for (const part of parts) {
    const place = places.get(part);
    if (!place || place.width !== window.innerWidth || place.top < window.innerHeight) continue;
    part.style.height = `${place.height}px`;
    part.classList.add(LATER);
    waiting.push(part);
  }
  if (waiting.length > 0) {
    requestAnimationFrame(() => {
      for (const part of waiting) if (waitsForLayout(part) && part.getBoundingClientRect().top < window.innerHeight) release(part);
    });
  }
  afterFrameOf(panel, () => drawWaitingParts(panel));
}
