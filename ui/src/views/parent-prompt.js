// The PIN prompt "家长解锁", over the whole window: opened by a locked
// control, a veil, the header or the card, it says what is locked and
// unlocks the page with the PIN, or with the recovery code when the PIN is
// forgotten. While wrong PINs make it wait, it counts the wait down and takes
// no PIN; the recovery code is taken all the same.
import { holdFocus } from '../lib/modal-focus.js';
import { pinWaitLeft, unlockWithPin, unlockWithRecoveryCode } from '../store/parent-mode.js';
import { waitText } from '../rules/parent-lockout.js';

const GENERAL = '输入家长 PIN，解锁设置和数据管理。';
/** @param {string} what */
const lockedWhy = (what) => `「${what}」已由家长锁定，输入家长 PIN 解锁后才能使用。`;
const WRONG_PIN = 'PIN 不正确';
const WRONG_CODE = '恢复码不正确';

/** @typedef {'pin' | 'code'} PromptMode */
/** @type {Record<PromptMode, { label: string, other: string, inputMode: string, maxLength: number }>} */
const MODES = {
  pin: { label: '家长 PIN', other: '忘记 PIN？用恢复码解锁', inputMode: 'numeric', maxLength: 8 },
  code: { label: '恢复码', other: '用 PIN 解锁', inputMode: 'text', maxLength: 16 },
};

/** @type {PromptMode} */
let mode = 'pin';
/** @type {(() => void) | null} */
let releaseKeyboard = null;
/** @type {ReturnType<typeof setInterval> | null} */
let countdown = null;
let checking = false;
let afterRecovery = () => {};

/** @param {string} id */
function byId(id) {
  return document.getElementById(id);
}

function input() {
  return /** @type {HTMLInputElement | null} */ (byId('parentPromptInput'));
}

/** @param {string} text */
function showError(text) {
  const line = byId('parentPromptError');
  if (line) line.textContent = text;
}

function stopCountdown() {
  if (countdown !== null) clearInterval(countdown);
  countdown = null;
}

/** Takes no PIN while a wait runs, and says how long it has left. */
function showWait() {
  const waiting = mode === 'pin' && pinWaitLeft() > 0;
  const field = input();
  const ok = /** @type {HTMLButtonElement | null} */ (byId('parentPromptOk'));
  if (field) field.disabled = waiting;
  if (ok) ok.disabled = waiting;
  if (waiting) {
    showError(waitText(pinWaitLeft()));
    countdown ??= setInterval(showWait, 1000);
  } else if (countdown !== null) {
    stopCountdown();
    showError('');
    field?.focus();
  }
}

/** @param {PromptMode} next */
function useMode(next) {
  mode = next;
  const { label, other, inputMode, maxLength } = MODES[next];
  const labelBox = byId('parentPromptLabel');
  if (labelBox) labelBox.textContent = label;
  const switcher = byId('parentPromptMode');
  if (switcher) switcher.textContent = other;
  const field = input();
  if (field) {
    field.value = '';
    field.inputMode = inputMode;
    field.maxLength = maxLength;
    // The code is read off paper: shown as typed, so a slip can be seen.
    field.type = next === 'code' ? 'text' : 'password';
  }
  stopCountdown();
  showError('');
  showWait();
  if (field && !field.disabled) field.focus();
}

/**
 * Opens the prompt; `what` names the locked control or area (empty: asked
 * for from the header or the card).
 * @param {string} what
 */
export function openParentPrompt(what) {
  const overlay = byId('parentPrompt');
  if (!overlay) return;
  const why = byId('parentPromptWhy');
  if (why) why.textContent = what ? lockedWhy(what) : GENERAL;
  overlay.hidden = false;
  releaseKeyboard ??= holdFocus(overlay, { onEscape: closeParentPrompt });
  useMode('pin');
}

export function closeParentPrompt() {
  const overlay = byId('parentPrompt');
  if (!overlay || overlay.hidden) return;
  stopCountdown();
  const field = input();
  if (field) field.value = '';
  overlay.hidden = true;
  releaseKeyboard?.();
  releaseKeyboard = null;
}

async function check() {
  const field = input();
  if (!field || checking || field.disabled) return;
  const typed = field.value;
  checking = true;
  try {
    if (mode === 'code') {
      if (await unlockWithRecoveryCode(typed)) {
        closeParentPrompt();
        afterRecovery();
        return;
      }
      showError(WRONG_CODE);
    } else {
      const tried = await unlockWithPin(typed);
      if (tried.outcome === 'ok' || tried.outcome === 'none') {
        closeParentPrompt();
        return;
      }
      showError(WRONG_PIN);
    }
    field.value = '';
    field.focus();
    showWait();
  } finally {
    checking = false;
  }
}

/**
 * The prompt's form, its 取消 and the switch between PIN and recovery code.
 * `onRecovered` runs once the recovery code has unlocked the page, to lead
 * the parent to a new PIN.
 * @param {{ onRecovered: () => void }} handOffs
 */
export function bindParentPrompt({ onRecovered }) {
  afterRecovery = onRecovered;
  byId('parentPromptForm')?.addEventListener('submit', (event) => {
    event.preventDefault();
    check();
  });
  byId('parentPromptCancel')?.addEventListener('click', closeParentPrompt);
  byId('parentPromptMode')?.addEventListener('click', () => useMode(mode === 'pin' ? 'code' : 'pin'));
  // A click on the dimmed page around the dialog closes it, as 取消 does.
  byId('parentPrompt')?.addEventListener('click', (event) => {
    if (event.target === event.currentTarget) closeParentPrompt();
  });
}
