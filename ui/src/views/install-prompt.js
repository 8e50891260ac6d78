// Installing the page as an app when it runs in a browser: the offline-cache
// worker and the "添加到主屏幕" prompt. Inside the desktop host the page is
// already an installed app, so neither exists there.
import { isDesktopHost } from '../lib/host.js';

// The browser's install offer, held back until the user has seen the tour.
let installOffer = null;
let prepared = false;

function overlay() {
  return document.getElementById('installPromptOverlay');
}

function isStandalone() {
  try {
    return globalThis.matchMedia?.('(display-mode: standalone)').matches === true || /** @type {Navigator & { standalone?: boolean }} */ (navigator).standalone === true;
  } catch {
    return false;
  }
}

function hideInstallPrompt() {
  overlay()?.classList.remove('show');
}

async function acceptInstall() {
  const offer = installOffer;
  installOffer = null;
  hideInstallPrompt();
  try {
    await offer?.prompt();
  } catch {
    // The browser may refuse a second prompt or one without a user gesture;
    // the page works the same uninstalled.
  }
}

function registerOfflineWorker() {
  if (!('serviceWorker' in navigator)) return;
  try {
    // Rejects on plain http pages and where the worker file is missing; the
    // page simply runs without the offline cache then.
    navigator.serviceWorker.register('./sw.js').catch(() => {});
  } catch {
    // Some embedded browsers throw instead of rejecting.
  }
}

/** Start-up: outside the desktop host, registers the offline worker and keeps
 *  the browser's install offer for later. Runs once. */
export function setupInstallPrompt() {
  if (prepared) return;
  prepared = true;
  if (isDesktopHost()) return;
  globalThis.addEventListener('beforeinstallprompt', (event) => {
    // Keep the browser's own banner away; the offer is made after the tour.
    event.preventDefault();
    installOffer = event;
  });
  globalThis.addEventListener('appinstalled', () => {
    installOffer = null;
    hideInstallPrompt();
  });
  overlay()?.addEventListener('click', (event) => {
    const target = event.target instanceof Element ? event.target : null;
    if (!target) return;
    if (target.closest('[data-install-accept]')) {
      acceptInstall();
    } else if (target.closest('[data-install-dismiss]') || target === overlay()) {
      // Declined: not asked again while the page stays open.
      installOffer = null;
      hideInstallPrompt();
    }
  });
  registerOfflineWorker();
}

/** Shows "添加到主屏幕" when the browser offers to install the page and it is not
 *  installed already. Never inside the desktop host. */
export function offerInstall() {
  if (isDesktopHost() || !installOffer || isStandalone()) return;
  overlay()?.classList.add('show');
}
