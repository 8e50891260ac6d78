// Parent mode on the page: a locked control, a veil, the header or the card
// asks for the PIN; the unlock lasts only while the parent is at it. Five
// minutes without input, the window hidden (minimized, closing, another
// workspace) or "🔒 锁定" lock the page again; a reload or a new start begins
// locked, since the unlock is never stored.
import { now } from '../lib/clock.js';
import { isParentLocked, lockParentMode, parentMode } from '../store/parent-mode.js';
import { store } from '../store/store.js';
import { bindParentCard } from '../views/parent-card.js';
import { bindParentPrompt, openParentPrompt } from '../views/parent-prompt.js';
import { closePickers } from '../views/settings/pickers.js';
import { drawPartsAround } from '../views/later-parts.js';
import { switchTab } from './tabs.js';

export const IDLE_MS = 5 * 60_000;
// What counts as the parent being at it.
const INPUTS = ['pointerdown', 'pointermove', 'keydown', 'wheel', 'touchstart'];

/** The card "家长模式", where a new PIN is set after the recovery code. */
function showParentCard() {
  switchTab('settings');
  const card = document.getElementById('parentCard');
  if (!card) return;
  drawPartsAround(card);
  card.scrollIntoView({ block: 'start' });
}

// Captured on the document, before the control's own listeners, so a locked
// control's action never runs; its click opens the prompt instead.
function guardLockedControls() {
  document.addEventListener('click', (event) => {
    if (!isParentLocked() || !(event.target instanceof Element)) return;
    const control = event.target.closest('[data-parent-only]');
    if (!(control instanceof HTMLElement)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    openParentPrompt(control.dataset.parentOnly ?? '');
  }, true);
}

function bindLockButtons() {
  document.addEventListener('click', (event) => {
    const target = event.target instanceof Element ? event.target : null;
    if (!target) return;
    const veil = /** @type {HTMLElement | null} */ (target.closest('[data-parent-veil]'));
    if (target.closest('[data-parent-lock]')) lockParentMode();
    else if (target.closest('[data-parent-card]')) showParentCard();
    else if (veil || target.closest('[data-parent-unlock]')) openParentPrompt(veil?.dataset.parentVeil ?? '');
  });
}

// The idle clock runs only while unlocked: each input moves the last moment
// on, and the timer, when it fires, either locks or waits for the rest.
function lockWhenIdle() {
  let lastInput = 0;
  /** @type {ReturnType<typeof setTimeout> | null} */
  let timer = null;
  const stop = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  /** @param {number} ms */
  const arm = (ms) => {
    stop();
    timer = setTimeout(check, ms);
  };
  function check() {
    timer = null;
    if (isParentLocked() || !parentMode().pinSet) return;
    const idle = now().getTime() - lastInput;
    if (idle >= IDLE_MS) lockParentMode();
    else arm(IDLE_MS - idle);
  }
  for (const type of INPUTS) {
    document.addEventListener(type, () => {
      lastInput = now().getTime();
    }, { capture: true, passive: true });
  }
  store.addEventListener('change', (event) => {
    const names = /** @type {CustomEvent<{ records: string[] }>} */ (event).detail.records;
    if (!names.includes('parent')) return;
    const open = parentMode().pinSet && !isParentLocked();
    if (!open) stop();
    else if (timer === null) {
      lastInput = now().getTime();
      arm(IDLE_MS);
    }
  });
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') lockParentMode();
  });
}

// A picker left open over locked rows would still change the settings draft.
function closePickersWhenLocked() {
  store.addEventListener('change', (event) => {
    const names = /** @type {CustomEvent<{ records: string[] }>} */ (event).detail.records;
    if (names.includes('parent') && isParentLocked()) closePickers();
  });
}

/** Start-up step: the prompt, the card, the guard on locked controls and
 *  the ways the page locks again. */
export function bindParentMode() {
  bindParentPrompt({ onRecovered: showParentCard });
  bindParentCard();
  guardLockedControls();
  bindLockButtons();
  lockWhenIdle();
  closePickersWhenLocked();
}
