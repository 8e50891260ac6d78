// The settings card "家长模式": set a PIN, see the recovery code once, lock,
// change the PIN (the current one first) or switch the mode off (the PIN
// first). Its forms hand the PINs to the store and say how it went in the
// card's note line; the card itself is drawn from the mode alone.
import { html, setMarkup } from '../lib/html.js';
import { afterRedraw } from '../lib/after-redraw.js';
import {
  changeParentPin,
  parentMode,
  recoveryCodeCopied,
  removeParentPin,
  setParentPin,
} from '../store/parent-mode.js';
import { newPinProblem, recoveryCodeText } from '../rules/parent-pin.js';
import { waitText } from '../rules/parent-lockout.js';

const INTRO = '设置 PIN 后，设置、数据管理、重置今日和删除阅读记录需要家长解锁；打卡、番茄钟、记录阅读和打印照常可用。';
const DAMAGED = '⚠️ 保存的家长 PIN 无法读取，现按未设置 PIN 处理。请重新设置 PIN。';
const WRONG = 'PIN 不正确';
const NOT_SAVED = '⚠️ 未能保存到本机，重新打开后需要再设置一次';

/** @param {string} name @param {string} label */
function pinField(name, label) {
  return html`<label class="field parent-field"><span>${label}</span><input type="password" name="${name}" inputmode="numeric" maxlength="8" autocomplete="off"></label>`;
}

/** @param {string} kind @param {string} submit */
function newPinForm(kind, submit) {
  return html`<form class="parent-form" data-parent-form="${kind}" novalidate>${pinField('pin', '新 PIN（4–8 位数字）')}${pinField('again', '再输入一次')}<button type="submit" class="btn">${submit}</button></form>`;
}

/** @param {string} code */
function recoveryPanel(code) {
  return html`<div class="parent-code">
  <p class="parent-code-title">恢复码</p>
  <p class="parent-code-text">${recoveryCodeText(code)}</p>
  <p class="parent-code-save">请抄下并妥善保存</p>
  <p class="parent-hint">忘记 PIN 时，可以用恢复码解锁并设置新的 PIN。恢复码只显示这一次。</p>
  <button type="button" class="btn" data-parent-copied>我已抄下</button>
</div>`;
}

function unlockedBody() {
  return html`<p class="parent-status">🔓 已解锁 · 5 分钟无操作、窗口隐藏或关闭后自动锁定</p>
<div class="parent-actions"><button type="button" class="btn" data-parent-lock>🔒 锁定</button></div>
<details class="parent-more"><summary>修改 PIN</summary><form class="parent-form" data-parent-form="change" novalidate>${pinField('old', '当前 PIN')}${pinField('pin', '新 PIN（4–8 位数字）')}${pinField('again', '再输入一次')}<button type="submit" class="btn">确定修改</button></form></details>
<details class="parent-more"><summary>关闭家长模式</summary><form class="parent-form" data-parent-form="remove" novalidate>${pinField('old', '当前 PIN')}<button type="submit" class="btn danger">关闭家长模式</button></form></details>`;
}

/** Draws the card from the mode: no PIN, a recovery code to copy, locked,
 *  unlocked, or unlocked with the recovery code (a new PIN without the old). */
export function renderParentCard() {
  const body = document.getElementById('parentBody');
  if (!body) return;
  const mode = parentMode();
  let markup;
  if (mode.recoveryCode) {
    markup = recoveryPanel(mode.recoveryCode);
  } else if (!mode.pinSet) {
    markup = html`${mode.damaged ? html`<p class="parent-warning">${DAMAGED}</p>` : ''}<p class="parent-hint">${INTRO}</p>${newPinForm('set', '设置 PIN')}`;
  } else if (mode.locked) {
    markup = html`<p class="parent-status">🔒 已锁定 · 修改设置和数据需要家长解锁</p><div class="parent-actions"><button type="button" class="btn" data-parent-unlock>家长解锁</button></div>`;
  } else if (mode.recovered) {
    markup = html`<p class="parent-status">已用恢复码解锁，请设置新的 PIN：</p>${newPinForm('new', '设置新 PIN')}<div class="parent-actions"><button type="button" class="btn secondary" data-parent-lock>🔒 锁定</button></div>`;
  } else {
    markup = unlockedBody();
  }
  // The forms hold typing that a redraw must replace.
  setMarkup(body, markup, { reuse: false });
}

/** @param {string} text */
function say(text) {
  const note = document.getElementById('parentNote');
  if (note) note.textContent = text;
}

/**
 * What a PIN try that did not succeed means to the parent.
 * @param {{ outcome: string, waitMs: number }} tried
 */
function refusal(tried) {
  if (tried.waitMs > 0) return waitText(tried.waitMs);
  return tried.outcome === 'wrong' ? WRONG : '';
}

/**
 * @param {HTMLFormElement} form
 * @param {string} name
 */
function valueOf(form, name) {
  const field = form.elements.namedItem(name);
  return field instanceof HTMLInputElement ? field.value : '';
}

/** @param {HTMLFormElement} form */
async function submit(form) {
  const kind = form.dataset.parentForm;
  const pin = valueOf(form, 'pin');
  const problem = kind === 'remove' ? null : newPinProblem(pin, valueOf(form, 'again'));
  if (problem) {
    say(problem);
    return;
  }
  const button = form.querySelector('button[type="submit"]');
  if (button instanceof HTMLButtonElement) button.disabled = true;
  say('');
  /** @type {string} */
  let result;
  if (kind === 'set' || kind === 'new') {
    const outcome = await setParentPin(pin);
    // Refused only when a PIN was set meanwhile: the card then shows that.
    if (outcome === 'refused') result = '';
    else if (outcome === 'not-saved') result = NOT_SAVED;
    else result = kind === 'set' ? '已设置家长 PIN' : '已设置新的 PIN';
  } else {
    const old = valueOf(form, 'old');
    const tried = kind === 'change' ? await changeParentPin(old, pin) : await removeParentPin(old);
    if (tried.outcome !== 'ok') result = refusal(tried);
    else if (!tried.saved) result = NOT_SAVED;
    else result = kind === 'change' ? '已修改 PIN' : '已关闭家长模式';
  }
  if (button instanceof HTMLButtonElement && button.isConnected) button.disabled = false;
  // Said once the card shows the new state.
  afterRedraw(() => say(result));
}

/** The card's forms and its "我已抄下"; 家长解锁 and 🔒 锁定 are the page's
 *  own (app/parent-guard.js). */
export function bindParentCard() {
  const card = document.getElementById('parentCard');
  card?.addEventListener('submit', (event) => {
    const form = event.target;
    if (!(form instanceof HTMLFormElement) || !form.dataset.parentForm) return;
    event.preventDefault();
    submit(form);
  });
  card?.addEventListener('click', (event) => {
    if (event.target instanceof Element && event.target.closest('[data-parent-copied]')) {
      say('');
      recoveryCodeCopied();
    }
  });
}
