// The journeys' engine on the real host (see tests/journeys/journey.mjs): the
// executable under Xvfb with a private session bus, a notification service and
// a home of its own, driven through WebKitWebDriver. Its clock is the real
// one: the host offers no way to move the page's time. Its reminders keep a
// clock of their own, which a test may put just before a minute.
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import { hostClock } from './background.mjs';
import { startJourney, waitFor } from './journey.mjs';
import { printThroughDialog } from './print-dialog.mjs';

/**
 * With `remindersLeadMs`, the host's reminders go by a clock put so that a
 * minute begins that long after the host is started, and clock() gives their
 * time: a journey whose alarm falls in the next minute waits seconds for it,
 * not up to a minute.
 */
export function hostEngine({ remindersLeadMs = 0 } = {}) {
  let journey;
  let args = [];
  let aheadMs = 0;
  const host = () => journey.host;

  const engine = {
    scratch: null,

    async open() {
      journey = await startJourney();
      engine.scratch = journey.home.root;
      if (remindersLeadMs) ({ args, offsetMs: aheadMs } = hostClock(remindersLeadMs));
      await journey.start(args);
    },

    seed: (records) => host().seed(records),
    restart: () => journey.restart(args),
    stop: () => journey?.stop(),
    click: (selector) => host().click(selector),
    type: (selector, text) => host().type(selector, text),
    text: (selector) => host().text(selector),
    run: (fn, arg) => host().execute(`return (${fn})(arguments[0]);`, arg),
    storage: () => host().storage(),
    acceptDialog: () => host().acceptDialog(),
    clock: () => host().clock(aheadMs),
    waitUntil: (what, probe, timeoutMs) => waitFor(what, probe, timeoutMs, 200),
    letTimePass: (ms) => delay(ms),

    notifications: () => journey.notifications.received().map(({ summary, body }) => ({ summary, body })),

    /** The download is written under another name and renamed into place when whole. */
    async downloaded(name) {
      const path = join(journey.downloads, name);
      await waitFor(path, () => existsSync(path) && statSync(path).size > 0, 15000, 100);
      return { path, bytes: readFileSync(path) };
    },

    downloads: () => (existsSync(journey.downloads) ? readdirSync(journey.downloads) : []),

    async chooseFile(selector, path) {
      const input = await host().find(selector);
      await host().command('POST', `/element/${input}/value`, { text: path });
    },

    async printFrom(selector) {
      const { opened, closed, unchanged } = await printThroughDialog({
        session: host().session, env: journey.desktop.env, scratch: journey.home.root, click: (s) => host().click(s),
      }, selector);
      return { opened, closed, unchanged };
    },
  };
  return engine;
}
