// Transient notes at the bottom of the window. Several may show at once; they
// overlap at the same place.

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
  const text = document.createElement('span');
  text.textContent = message;
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'toast-action';
  button.textContent = action.label;
  button.addEventListener('click', () => {
    box.remove();
    action.run();
  }, { once: true });
  box.append(text, button);
  showFor(box, duration);
}
