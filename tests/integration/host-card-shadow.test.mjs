// The cards' shadow in the real window: WebKitGTK draws the picture stretched
// around each card as it drew the blurred box-shadow it replaced (which it
// blurred again at every paint, on the processor).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import { HostSession, makeHome, requirePrerequisites, startDesktop } from './lib/host-session.mjs';
import { Window } from './lib/journey.mjs';
import { captureHostArea } from './lib/window-states.mjs';
import { differences } from '../lib/screen-compare.mjs';
import { BOX_SHADOW_RULES, CARD_RECORDS } from '../lib/card-shadow-fixture.mjs';

describe('card shadow in the desktop window', () => {
  let home;
  let desktop;
  let host;
  let page;

  before(async () => {
    requirePrerequisites();
    home = makeHome();
    desktop = await startDesktop(home);
    host = await HostSession.start(desktop);
    page = new Window(host);
    await page.seed(CARD_RECORDS);
  });

  after(async () => {
    await host?.quit();
    await desktop?.stop();
    home?.remove();
  });

  /** Captures the main area under the header, beside the navigation and short of the overlay scroll bar,
   *  which WebKit shows for a moment after a change (and the header's clock moves on). */
  async function capture(file) {
    const r = await host.execute(`const header = document.querySelector('.app-header').getBoundingClientRect();
      const nav = document.querySelector('.app-nav').getBoundingClientRect();
      return { x: Math.ceil(nav.right), y: Math.ceil(header.bottom), w: innerWidth - 16 - Math.ceil(nav.right), h: innerHeight - Math.ceil(header.bottom) };`);
    return captureHostArea(desktop, host.hostPid, r, join(home.root, file));
  }

  /** Captures once the window shows the page's change: after the page has drawn two frames, two
   *  captures a tenth of a second apart agree. The tab's fade-in and the theme's transitions run on the
   *  wall clock, and the window shows a frame after the page has drawn it. */
  async function captureSettled(file) {
    await host.executeAsync('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));');
    let previous = await capture(`${file}-0.png`);
    for (let attempt = 1; attempt <= 50; attempt++) {
      await delay(100);
      const latest = await capture(`${file}-${attempt}.png`);
      if (differences(previous, latest, 0).differing === 0) return latest;
      previous = latest;
    }
    throw new Error(`the window did not settle for ${file}`);
  }

  // The today tab's reminders count the minutes to the next one: a minute
  // that turns between the two captures would change their text. They are
  // hidden for both, their card and its shadow still drawn.
  const STILL_TEXT = '#todayAlarms { visibility: hidden !important; }';

  for (const [theme, tab] of [['warm', 'today'], ['hi', 'check']]) {
    test(`looks like the box-shadow it replaces: ${theme}, ${tab}`, async () => {
      await page.execute(`document.querySelector('.theme-btn[data-theme="${theme}"]').click();
        document.querySelector('.nav-btn[data-tab="${tab}"]').click();
        document.activeElement?.blur();
        document.styleSheets[0].insertRule(arguments[0], 0);`, STILL_TEXT);
      const picture = await captureSettled(`${theme}-picture`);
      await page.execute('for (const rule of arguments[0]) document.styleSheets[0].insertRule(rule, 0);', BOX_SHADOW_RULES);
      const blurred = await captureSettled(`${theme}-blurred`);
      await page.execute('for (let n = 0; n <= arguments[0].length; n++) document.styleSheets[0].deleteRule(0);', BOX_SHADOW_RULES);
      const { peak, differing, over, total } = differences(picture, blurred, 2);
      assert.ok(differing > 0, 'the box-shadow was drawn: a blur differs from the picture somewhere');
      assert.ok(peak <= 8, `largest difference ${peak}`);
      assert.ok(over < total / 1000, `${over} of ${total} pixels differ by more than 2`);
    });
  }
});
