// The page's ways of getting attention: a notification (only with permission
// granted; in the desktop host the host shows it on the desktop), one beep
// and a vibration. Each fails silently; a missing or refusing platform
// service is not the user's problem.

/**
 * Shows a notification when the permission is granted; in any other state
 * nothing is shown and nothing is asked.
 * @param {string} title
 * @param {string} body
 */
export function showNotification(title, body) {
  try {
    if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return;
    new Notification(title, { body });
  } catch {
    // Some web views offer Notification without a working constructor.
  }
}

/** One full-level 880 Hz sine tone of 0.6 s. */
export function beep() {
  try {
    // One output for the page, kept on the window; older engines name the
    // interface with a prefix.
    const page = /** @type {Window & typeof globalThis & { webkitAudioContext?: typeof AudioContext, __alarmCtx?: AudioContext }} */ (window);
    const AudioCtx = page.AudioContext || page.webkitAudioContext;
    if (!page.__alarmCtx) {
      if (!AudioCtx) return;
      page.__alarmCtx = new AudioCtx();
    }
    const ctx = page.__alarmCtx;
    // Until the user has interacted with the page the output may be suspended;
    // the beep is scheduled anyway and sounds once the output runs.
    if (ctx.state === 'suspended') {
      const resumed = ctx.resume();
      if (resumed && typeof resumed.catch === 'function') resumed.catch(() => {});
    }
    // Straight to the output, no gain stage: one full-level tone.
    const osc = ctx.createOscillator();
    osc.type = 'sine';
    osc.frequency.value = 880;
    osc.connect(ctx.destination);
    osc.start();
    osc.stop(ctx.currentTime + 0.6);
  } catch {
    // No audio, or an output that refuses: no beep.
  }
}

/** Vibrates 400 ms on, 200 ms off, 400 ms on, where the device can. */
export function vibrate() {
  try {
    if (typeof navigator === 'undefined' || typeof navigator.vibrate !== 'function') return;
    // Chromium refuses vibration before the first tap on the page and logs the
    // refusal as a console error; skip the call it would refuse anyway.
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
    navigator.vibrate([400, 200, 400]);
  } catch {
    // No vibration.
  }
}
