// The five tabs and the switch between them. The active tab lives only in the
// document's marks (one nav button, one panel), so a restart opens on 今日.
import { ensureDraft } from './store.js';
import { renderToday } from './today.js';
import { renderCheckIn } from './checkin.js';
import { renderReading } from './reading.js';
import { showSettings } from './settings.js';

// The timer tab has no render of its own: its one-second tick keeps it current.
// Settings renders from the draft; an existing draft is kept so unsaved edits
// survive switching away and back, and rows that still show it are kept too.
const RENDERERS = {
  today: () => renderToday(),
  check: () => renderCheckIn(),
  read: () => renderReading(),
  settings: () => {
    ensureDraft();
    showSettings();
  },
  timer: () => {},
};

/** Makes a tab active, renders it again (also when it is already active) and
 *  shows it from its top. An id without a panel is ignored, so exactly one tab
 *  stays active. */
export function switchTab(tab) {
  const panel = document.getElementById('tab-' + tab);
  if (!panel || !Object.hasOwn(RENDERERS, tab)) return;
  for (const button of document.querySelectorAll('.nav-btn')) {
    const active = button.dataset.tab === tab;
    button.classList.toggle('active', active);
    if (active) button.setAttribute('aria-current', 'page');
    else button.removeAttribute('aria-current');
  }
  for (const other of document.querySelectorAll('.tab-panel')) other.classList.toggle('active', other === panel);
  RENDERERS[tab]();
  // The panels share the document's scroll on every layout (the header and the
  // navigation are fixed or sticky), so without this a tab would open at the
  // depth the previous one was left at.
  window.scrollTo(0, 0);
}

export function bindNavigation() {
  const nav = document.querySelector('.app-nav');
  if (!nav) return;
  nav.addEventListener('click', (event) => {
    const button = event.target instanceof Element ? event.target.closest('.nav-btn[data-tab]') : null;
    if (button) switchTab(button.dataset.tab);
  });
}
