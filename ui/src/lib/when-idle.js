// Work that can wait: it runs once the page has loaded, one task per idle
// moment of the main thread, so that no task holds up the first paint or a
// click that comes in between.

/**
 * Runs the tasks in order, each in an idle period of its own after the load
 * event. Where the browser has no idle callbacks (WebKitGTK), each task runs
 * just after a frame has been drawn instead, so that it never holds one up.
 * One task runs per period whatever time it has left, so the tasks finish
 * under a fake clock too, whose idle periods have no time left. A task that
 * throws is reported and the next one still runs.
 * @param {(() => void)[]} tasks
 */
export function whenIdle(tasks) {
  const queue = [...tasks];
  /** @type {(run: () => void) => void} */
  const idle = typeof globalThis.requestIdleCallback === 'function'
    ? (run) => globalThis.requestIdleCallback(run)
    : (run) => requestAnimationFrame(() => setTimeout(run, 0));
  const next = () => {
    const task = queue.shift();
    if (!task) return;
    idle(() => {
      try {
        task();
      } catch (error) {
        if (typeof globalThis.reportError === 'function') globalThis.reportError(error);
        else console.error(error);
      }
      next();
    });
  };
  if (document.readyState === 'complete') next();
  else addEventListener('load', next, { once: true });
}
