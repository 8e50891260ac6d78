// A tab's panel that is left is not hidden in the click's frame: it stays
// laid out, folded to no height and clipped away, until the tab that opens
// has faded in, or until the next press of a key or a pointer, or a move of
// the focus, if that comes first. Hiding a panel tears down its rendering,
// and in the desktop window that took 5–16 ms of the click's frame when
// leaving a full tab, on top of drawing the tab that opens. A folded panel
// still holds its controls, so it is hidden before a press or a move of the
// focus could reach one. (Keeping them from assistive technology meanwhile,
// with `inert`, would style the whole panel again: that costs as much as
// hiding it.)
import { afterFrameOf, inNextTask } from '../lib/after-frame.js';

const FOLDED = 'folded-away';

/**
 * Ends a panel's fold: it is hidden, unless it has been opened again meanwhile.
 * @param {Element} panel
 */
export function unfold(panel) {
  panel.classList.remove(FOLDED);
}

const MOVES_ON = ['pointerdown', 'keydown', 'focusin'];

/** Hides every panel still folded away. */
function hideAllFolded() {
  for (const panel of document.querySelectorAll('.tab-panel.' + FOLDED)) unfold(panel);
  for (const type of MOVES_ON) removeEventListener(type, hideAllFolded, true);
}

/**
 * `left`, active until now, makes way for `shown`, which has just been made
 * the active panel: `left` is folded away, and hidden once `shown` has been
 * drawn and its fade-in has ended.
 * @param {HTMLElement} left
 * @param {HTMLElement} shown
 */
export function foldAway(left, shown) {
  left.classList.add(FOLDED);
  for (const type of MOVES_ON) addEventListener(type, hideAllFolded, true);
  afterFrameOf(shown, () => {
    const fadesIn = shown.getAnimations().map((animation) => animation.finished.catch(() => null));
    // The end of an animation is told while a frame is rendered: the panel is
    // hidden in a task after it.
    Promise.all(fadesIn).then(() => inNextTask(() => unfold(left)));
  });
}
