// Transient notes at the bottom of the window. Several may show at once; they
// overlap at the same place.

/**
 * @param {string} message
 * @param {number} [duration]
 */
export function showToast(message, duration = 1600) {
  const box = document.createElement('div');
  box.className = 'toast';
  box.textContent = message;
  document.body.appendChild(box);
  requestAnimationFrame(() => box.classList.add('show'));
  setTimeout(() => {
    box.classList.remove('show');
    setTimeout(() => box.remove(), 250);
  }, duration);
}
