// Keyboard focus for the layers that cover the page (the welcome guide and the
// feature tour) and for the floating pickers: which controls Tab can reach, a
// Tab that wraps inside a layer, Esc, and focus given back when a layer closes.

const FOCUSABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

/**
 * The controls inside `root` that Tab reaches now, in document order: those
 * that are enabled and drawn (a hidden guide step's buttons are not).
 * @param {Element} root
 * @returns {HTMLElement[]}
 */
export function tabbableIn(root) {
  return [.../** @type {NodeListOf<HTMLElement>} */ (root.querySelectorAll(FOCUSABLE))].filter(
    (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden',
  );
}

// Tab from the last control goes to the first, Shift+Tab from the first to the
// last; a Tab pressed while the focus has strayed outside comes back in.
/**
 * @param {HTMLElement} root
 * @param {KeyboardEvent} event
 */
function wrapTab(root, event) {
  const controls = tabbableIn(root);
  const active = document.activeElement;
  if (controls.length === 0) {
    event.preventDefault();
    return;
  }
  const first = controls[0];
  const last = controls[controls.length - 1];
  const inside = root.contains(active);
  if (event.shiftKey && (!inside || active === first)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (!inside || active === last)) {
    event.preventDefault();
    first.focus();
  }
}

/**
 * Makes `root` hold the keyboard until the returned function is called: Tab
 * stays inside it and Esc calls `onEscape` (when given). The function ends
 * this and gives the focus back to the control that had it before.
 * @param {HTMLElement} root
 * @param {{ onEscape?: (() => void) | null }} [options]
 * @returns {() => void}
 */
export function holdFocus(root, { onEscape = null } = {}) {
  const returnTo = document.activeElement;
  const onKey = (/** @type {KeyboardEvent} */ event) => {
    if (event.key === 'Escape' && onEscape) {
      event.preventDefault();
      onEscape();
    } else if (event.key === 'Tab') {
      wrapTab(root, event);
    }
  };
  // Capturing on the document also catches keys pressed while the focus is on
  // the page behind the layer (a click on the mask leaves it on the body).
  document.addEventListener('keydown', onKey, true);
  let released = false;
  return function release() {
    if (released) return;
    released = true;
    document.removeEventListener('keydown', onKey, true);
    if (returnTo instanceof HTMLElement && returnTo !== document.body && returnTo.isConnected) returnTo.focus();
  };
}
