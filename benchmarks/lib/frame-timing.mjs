// Click-to-frame timing, run inside the page the same way in Chromium and in
// the desktop host's WebKit. A click is made at the start of a frame (in a
// requestAnimationFrame callback) and timed until that frame has been
// rendered: the click's handler, the redraw its change queues, style, layout
// and paint. A message and a timer posted in the callback both arrive only
// after the frame's rendering, since rendering runs as one step of the event
// loop; the first of them ends the timing. (Chromium delivers the message
// first; in the desktop window the timer comes first, and the message can
// arrive tens of milliseconds later, after work the page queued for after
// the frame.) The wait for the frame to come round is left out, so a figure
// under 16.7 ms means the click's frame is not late on a 60 Hz screen.

/** Page functions, each taking one argument and returning a promise. */
export const PAGE = {
  /** Clicks the element `selector` finds at a frame's start; ms until the frame is rendered. */
  clickToFrame: (selector) =>
    new Promise((resolve, reject) => {
      requestAnimationFrame(() => {
        const target = document.querySelector(selector);
        if (!(target instanceof HTMLElement)) {
          reject(new Error(`nothing matches ${selector}`));
          return;
        }
        const start = performance.now();
        target.click();
        const rendered = () => resolve(performance.now() - start);
        const channel = new MessageChannel();
        channel.port1.onmessage = rendered;
        channel.port2.postMessage(null);
        setTimeout(rendered);
      });
    }),
  /** Clicks without timing, then waits for what the click set moving (a tab
   *  fading in, a toast) to end and lets two frames pass, so that the next
   *  click starts afresh, as a person's would. */
  clickAndSettle: (selector) =>
    new Promise((resolve, reject) => {
      const target = document.querySelector(selector);
      if (!(target instanceof HTMLElement)) {
        reject(new Error(`nothing matches ${selector}`));
        return;
      }
      target.click();
      requestAnimationFrame(() =>
        Promise.all(document.getAnimations().map((animation) => animation.finished.catch(() => null))).then(() =>
          requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)))));
    }),
  /** Lets two frames pass. */
  settle: () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)))),
  /** Resolves `ms` milliseconds after the load event. */
  afterLoad: (ms) =>
    new Promise((resolve) => {
      const wait = () => setTimeout(resolve, Math.max(0, performance.timing.loadEventEnd + ms - Date.now()));
      if (document.readyState === 'complete' && performance.timing.loadEventEnd > 0) wait();
      else addEventListener('load', () => setTimeout(wait));
    }),
};

/** The button of a tab in the navigation. */
export const tabButton = (tab) => `.nav-btn[data-tab="${tab}"]`;

/** The first routine row's 🔔 (or ✓) on the today tab. */
export const ROUTINE_BELL = '#todaySchedule .add-alarm-btn';

/** A driver for a Playwright page: `run(fn, arg)` runs a PAGE function. */
export function chromiumDriver(page) {
  return { run: (fn, arg) => page.evaluate(fn, arg) };
}

/** A driver for a WebDriver session on the host (see tests/integration/lib/host-session.mjs). */
export function webkitDriver(session) {
  return {
    async run(fn, arg) {
      const result = await session.executeAsync(`const done = arguments[arguments.length - 1];
        Promise.resolve((${fn})(arguments[0])).then((value) => done({ value }), (error) => done({ error: String(error) }));`, arg);
      if (result.error) throw new Error(result.error);
      return result.value;
    },
  };
}
