// Click-to-frame timing, run inside the page the same way in Chromium and in
// the desktop host's WebKit. A click is made between two frames, as a
// person's comes, and timed until the next frame has been rendered, in three
// phases: the click's handler and the redraw its change queues; style and
// layout, forced right after (WebKit would otherwise run them on a timer of
// its own between the click and the frame, outside the timed spans); and that
// frame from its start (an animation-frame callback asked for before the
// click, so the first of the frame) to the end of its rendering: what the page
// asked to run at the frame's start (a long list following the view) and
// paint. A click made inside a frame's callback, as this did until it was
// made between frames, leaves out the callbacks its handler asks for, which a
// person's click runs in its own frame.
//
// A message and a timer posted in a callback both arrive only after the
// frame's rendering, since rendering runs as one step of the event loop; the
// first of them ends the timing, and the first of them posted after a frame
// makes the click. (Chromium delivers the message first; in the desktop window
// the timer comes first, and the message can arrive tens of milliseconds
// later, after work the page queued for after the frame.) The wait for the
// frame to come round is left out, so a figure under 16.7 ms means the click's
// frame is not late on a 60 Hz screen.

/** Page functions, each taking one argument and returning a promise. */
export const PAGE = {
  /** Clicks the element `selector` finds between two frames: [script, style and layout, the next frame
   *  until it is rendered] in ms. */
  clickPhases: (selector) =>
    new Promise((resolve, reject) => {
      /** Runs `then` in a task after this one: the first of a message and a timer. */
      const next = (then) => {
        let ran = false;
        const once = () => {
          if (ran) return;
          ran = true;
          then();
        };
        const channel = new MessageChannel();
        channel.port1.onmessage = once;
        channel.port2.postMessage(null);
        setTimeout(once);
      };
      requestAnimationFrame(() => next(() => {
        const target = document.querySelector(selector);
        if (!(target instanceof HTMLElement)) {
          reject(new Error(`nothing matches ${selector}`));
          return;
        }
        let phases = [0, 0];
        requestAnimationFrame(() => {
          const frameStart = performance.now();
          next(() => resolve([...phases, performance.now() - frameStart]));
        });
        const start = performance.now();
        target.click();
        // The redraw the click queued runs in a microtask; this one comes after it.
        queueMicrotask(() => queueMicrotask(() => {
          const scripted = performance.now();
          document.body.getBoundingClientRect();
          phases = [scripted - start, performance.now() - scripted];
        }));
      }));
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

/** A click's whole time, from its phases: ms. */
export const clickTotal = (phases) => phases.reduce((sum, phase) => sum + phase, 0);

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
