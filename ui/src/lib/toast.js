// Transient notes at the bottom of the window. Several may show at once; they
// overlap at the same place.
import { html, setMarkup } from './html.js';

/**
 * @param {HTMLElement} box
 * @param {number} duration
 */
function showFor(box, duration) {
  document.body.appendChild(box);
  requestAnimationFrame(() => box.classList.add('show'));
  setTimeout(() => {
    box.classList.remove('show');
    setTimeout(() => box.remove(), 250);
  }, duration);
}

/**
 * @param {string} message
 * @param {number} [duration]
 */
export function showToast(message, duration = 1600) {
  const box = document.createElement('div');
  box.className = 'toast';
  box.textContent = message;
  showFor(box, duration);
}

/**
 * A note with one button ("撤销", say) that can be pressed while the note
 * shows; pressing it runs `action.run` once and takes the note away.
 * @param {string} message
 * @param {{ label: string, run: () => void }} action
 * @param {number} duration
 */
export function showActionToast(message, action, duration) {
  const box = document.createElement('div');
  box.className = 'toast with-action';
  box.setAttribute('role', 'status');
  setMarkup(box, html`<span>${message}</span><button type="button" class="toast-action">${action.label}</button>`);
  box.querySelector('button')?.addEventListener('click', () => {
    box.remove();
    action.run();
  }, { once: true });
  showFor(box, duration);
}
