// The views that read a changed record are redrawn in a microtask that is
// queued when the change is announced (the refresh batches one action's
// changes that way). Work queued here after a change therefore runs once the
// views show it: focus put on a redrawn control, a message about the result.

/**
 * Runs `work` after the redraw of the changes announced so far.
 * @param {() => void} work
 */
export function afterRedraw(work) {
  queueMicrotask(work);
}
