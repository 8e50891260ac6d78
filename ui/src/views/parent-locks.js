// What parent mode shows outside its own card: the small lock state in the
// header and, while the page is locked, the parent's controls marked as
// locked. An area marked data-parent-area (an editor card, the data card) is
// covered by a veil that says so and offers "家长解锁"; what lies under it
// stays in view but can be neither clicked nor reached with Tab (inert). A
// single control marked data-parent-only (重置今日, a reading entry's ✕)
// keeps its place, drawn locked; its click asks for the PIN instead
// (app/parent-guard.js). The marks name what they lock, for the prompt.
import { html, setMarkup } from '../lib/html.js';
import { parentMode } from '../store/parent-mode.js';

/** The header's lock state: nothing without a PIN. */
export function renderParentState() {
  const box = document.getElementById('parentState');
  if (!box) return;
  const mode = parentMode();
  let state = html``;
  if (mode.damaged) {
    state = html`<button type="button" class="parent-pill warn" data-parent-card title="请在设置的家长模式中重新设置 PIN">⚠️ 家长 PIN 无法读取</button>`;
  } else if (mode.locked) {
    state = html`<button type="button" class="parent-pill" data-parent-unlock title="家长解锁">🔒 已锁定</button>`;
  } else if (mode.pinSet) {
    state = html`<span class="parent-pill open">🔓 家长已解锁</span><button type="button" class="parent-pill" data-parent-lock>🔒 锁定</button>`;
  }
  setMarkup(box, state);
}

/** @param {HTMLElement} area */
function veilOver(area) {
  const veil = document.createElement('div');
  veil.className = 'parent-veil';
  veil.dataset.parentVeil = area.dataset.parentArea ?? '';
  setMarkup(veil, html`<div class="parent-veil-bar"><span class="parent-veil-why">🔒 家长模式已锁定</span><button type="button" class="btn small parent-veil-btn" data-parent-unlock>家长解锁</button></div>`);
  return veil;
}

/** Veils the parent's areas while the page is locked, and marks the page so
 *  the single locked controls are drawn locked. */
export function renderParentLocks() {
  const { locked } = parentMode();
  document.documentElement.classList.toggle('parent-locked', locked);
  for (const area of /** @type {NodeListOf<HTMLElement>} */ (document.querySelectorAll('[data-parent-area]'))) {
    let veil = area.querySelector(':scope > .parent-veil');
    if (locked && !veil) {
      veil = veilOver(area);
      area.append(veil);
    } else if (!locked && veil) {
      veil.remove();
      veil = null;
    }
    area.classList.toggle('parent-area-locked', locked);
    for (const child of /** @type {HTMLCollectionOf<HTMLElement>} */ (area.children)) {
      if (child !== veil) child.inert = locked;
    }
  }
}
