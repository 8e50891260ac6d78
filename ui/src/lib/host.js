// The desktop host's script bridge. Its presence tells the page that it runs
// inside the desktop host rather than in a browser.

/**
 * The bridge object the desktop host puts on the page.
 * @typedef {object} HostBridge
 * @property {(method: string, params: object) => unknown} invoke
 * @property {(name: string, answerer: (detail: unknown) => unknown) => void} [answer]
 * @property {{ persistent?: boolean }} [storage]
 * @property {{ intervalMs?: unknown, maxBytes?: unknown }} [backups]
 * @property {{ hostDelivers?: boolean }} [reminders]
 */

/** @returns {HostBridge | null} */
function bridge() {
  const host = /** @type {{ qingchuanHost?: HostBridge }} */ (globalThis).qingchuanHost;
  return host && typeof host.invoke === 'function' ? host : null;
}

export function isDesktopHost() {
  return bridge() !== null;
}

/** False when the desktop host found at start that nothing stored now would
 *  be there next time (a full disk, a folder that cannot be written). */
export function hostStorageIsPersistent() {
  return bridge()?.storage?.persistent !== false;
}

/** True when the desktop host delivers the reminders, with the window open
 *  or closed, and the page leaves delivery to it. */
export function hostDeliversReminders() {
  return bridge()?.reminders?.hostDelivers === true;
}

/**
 * The desktop host's automatic backups: at most one every `intervalMs` while
 * changes happen, each of at most `maxBytes` bytes of UTF-8. Null in a
 * browser, which keeps none.
 * @returns {{ intervalMs: number, maxBytes: number } | null}
 */
export function hostBackupSettings() {
  const backups = bridge()?.backups;
  if (!backups) return null;
  const { intervalMs, maxBytes } = backups;
  if (typeof intervalMs !== 'number' || !(intervalMs > 0) || typeof maxBytes !== 'number' || !(maxBytes > 0)) return null;
  return { intervalMs, maxBytes };
}

/**
 * Calls a host service; rejects when there is no host or the host refuses.
 * @param {string} method
 * @param {object} [params]
 * @returns {Promise<any>}
 */
export function hostInvoke(method, params = {}) {
  const host = bridge();
  if (!host) return Promise.reject(new Error('no desktop host'));
  try {
    return Promise.resolve(host.invoke(method, params));
  } catch (error) {
    return Promise.reject(error);
  }
}

/**
 * Lets the desktop host ask the page `name` (whether settings edits are
 * unsaved, say); `answerer` gets the host's detail and returns the answer or
 * a promise of it. Nothing happens outside the desktop host.
 * @param {string} name
 * @param {(detail: unknown) => unknown} answerer
 */
export function answerHost(name, answerer) {
  const host = bridge();
  if (host && typeof host.answer === 'function') host.answer(name, answerer);
}
