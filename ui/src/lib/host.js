// The desktop host's script bridge. Its presence tells the page that it runs
// inside the desktop host rather than in a browser.

function bridge() {
  const host = globalThis.qingchuanHost;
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

/** Calls a host service; rejects when there is no host or the host refuses. */
export function hostInvoke(method, params = {}) {
  const host = bridge();
  if (!host) return Promise.reject(new Error('no desktop host'));
  try {
    return Promise.resolve(host.invoke(method, params));
  } catch (error) {
    return Promise.reject(error);
  }
}

/** Lets the desktop host ask the page `name` (whether settings edits are
 *  unsaved, say); `answerer` gets the host's detail and returns the answer or
 *  a promise of it. Nothing happens outside the desktop host. */
export function answerHost(name, answerer) {
  const host = bridge();
  if (host && typeof host.answer === 'function') host.answer(name, answerer);
}
