// The five tabs, the switch between them, and the page's refresh: after every
// change the store announces, the header and the tab on screen are drawn again
// where they read what changed. The active tab lives only in the document's
// marks (one nav button, one panel), so a restart opens on 今日.
import { ensureDraft, store } from '../store/store.js';
import { keepsBackups, loadBackupList } from '../store/backups.js';
import { showRunningVersion } from '../views/update-card.js';
import { learnPlacesUnseen } from '../views/row-window.js';
import { drawPartsBelowViewLater, learnLaterPlacesUnseen } from '../views/later-parts.js';
import { whenIdle } from '../lib/when-idle.js';
import { foldAway, unfold } from './left-panels.js';
import { SECTIONS, createRefresh } from './refresh.js';

const TABS = ['today', 'check', 'timer', 'read', 'settings'];

/** The tab on screen: the one whose panel is marked active. */
export function visibleTab() {
  const panel = document.querySelector('.tab-panel.active');
  return panel && panel.id.startsWith('tab-') ? panel.id.slice(4) : null;
}

/**
 * A focused element is known again after a redraw by its tag and its data-*
 * marks (a task checkbox by data-task, a milestone button by data-milestone).
 * @param {Element} element
 */
function dataMarks(element) {
  return [...element.attributes]
    .filter((attribute) => attribute.name.startsWith('data-'))
    .map((attribute) => `${attribute.name}=${attribute.value}`)
    .join('\n');
}

/**
 * Runs the redraws of a tab (null: the header) without moving the user: focus
 * on an element that a redraw replaced moves to its replacement when there is
 * one, without scrolling to it. The scroll position needs no help: the lists
 * are replaced in one go, and the browser keeps what is on screen in place.
 * @param {string | null} tab
 * @param {() => void} draw
 */
function drawInPlace(tab, draw) {
  const area = tab === null ? document.querySelector('.app-header') : document.getElementById('tab-' + tab);
  const focused = document.activeElement;
  const marks = area && focused instanceof HTMLElement && area.contains(focused) ? dataMarks(focused) : '';
  draw();
  if (area && marks !== '' && focused instanceof HTMLElement && !focused.isConnected) {
    const replacement = [...area.getElementsByTagName(focused.tagName)].find((el) => dataMarks(el) === marks);
    if (replacement instanceof HTMLElement) replacement.focus({ preventScroll: true });
  }
}

/** @param {unknown} error */
function report(error) {
  if (typeof globalThis.reportError === 'function') globalThis.reportError(error);
  else console.error(error);
}

const refresh = createRefresh(SECTIONS, { visibleTab, drawIn: drawInPlace, report });

/** Start-up step: every change the store announces redraws what reads it. */
export function startRefresh() {
  store.addEventListener('change', (event) => {
    refresh.changed(/** @type {CustomEvent<{ records: import('./refresh.js').Input[] }>} */ (event).detail.records);
  });
}

/**
 * Time moved on: a new minute, or a new calendar day (which is a new minute too).
 * @param {'day' | 'minute'} change
 */
export function timeChanged(change) {
  refresh.changed(change === 'day' ? ['day', 'minute'] : ['minute']);
}

/** Start-up step: the header is drawn. */
export function drawHeader() {
  refresh.showTab(null);
}

/** Start-up step: the today tab, on screen at start, is drawn. */
export function drawFirstTab() {
  refresh.showTab('today');
}

/**
 * A hidden tab's panel is laid out once, unseen, and hidden again before
 * anything is painted: the fonts its texts fall back to and the shaping of
 * those texts are then known, which is most of what a first visit costs
 * beyond a later one in WebKitGTK. Its long lists and the parts it draws a
 * frame later learn on the way where they will begin in the page, the panel
 * taking the shown one's place.
 * @param {string} tab
 */
function layOutUnseen(tab) {
  const panel = document.getElementById('tab-' + tab);
  const shown = document.querySelector('.tab-panel.active');
  if (!panel || !shown) return;
  panel.classList.add('laid-out-unseen');
  const shownTop = shown.getBoundingClientRect().top + window.scrollY;
  learnPlacesUnseen(panel, shownTop);
  learnLaterPlacesUnseen(panel, shownTop);
  panel.classList.remove('laid-out-unseen');
}

/**
 * Start-up step: once the page is idle, the other tabs with views are drawn
 * and laid out while hidden, one per idle moment, so that their first visit
 * costs no more than a later one. A tab on screen by then needs none of it.
 */
export function prepareHiddenTabs() {
  whenIdle(['check', 'read', 'settings'].map((tab) => () => {
    if (visibleTab() === tab) return;
    refresh.prepareTab(tab);
    layOutUnseen(tab);
  }));
}

/**
 * Makes a tab active, draws it again (also when it is already active) and
 * shows it from its top; the tab left is folded away until the one that
 * opens has faded in (app/left-panels.js). An id without a panel is ignored,
 * so exactly one tab stays active. Settings shows the draft, made when there
 * is none yet; an existing draft is kept so unsaved edits survive switching
 * away and back.
 * @param {string} tab
 */
export function switchTab(tab) {
  const panel = document.getElementById('tab-' + tab);
  if (!panel || !TABS.includes(tab)) return;
  for (const button of /** @type {NodeListOf<HTMLElement>} */ (document.querySelectorAll('.nav-btn'))) {
    const active = button.dataset.tab === tab;
    button.classList.toggle('active', active);
    if (active) button.setAttribute('aria-current', 'page');
    else button.removeAttribute('aria-current');
  }
  unfold(panel);
  panel.classList.add('active');
  for (const other of document.querySelectorAll('.tab-panel.active')) {
    if (other === panel || !(other instanceof HTMLElement)) continue;
    other.classList.remove('active');
    foldAway(other, panel);
  }
  drawPartsBelowViewLater(panel);
  if (tab === 'settings') {
    ensureDraft();
    showRunningVersion();
    // The folder is the user's too: the list is read again at every visit.
    if (keepsBackups()) loadBackupList();
  }
  refresh.showTab(tab);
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
    if (button instanceof HTMLElement && button.dataset.tab) switchTab(button.dataset.tab);
  });
}
