// The cards' shadow in the real window: WebKitGTK draws the picture stretched
// around each card as it drew the blurred box-shadow it replaced (which it
// blurred again at every paint, on the processor).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';

import { HostSession, makeHome, requirePrerequisites, startDesktop } from './lib/host-session.mjs';
import { Window } from './lib/journey.mjs';
import { captureSettled } from './lib/window-states.mjs';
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

  /** The main area under the header, beside the navigation and short of the overlay scroll bar,
   *  which WebKit shows for a moment after a change (and the header's clock moves on). */
  const mainArea = () => host.execute(`const header = document.querySelector('.app-header').getBoundingClientRect();
    const nav = document.querySelector('.app-nav').getBoundingClientRect();
    return { x: Math.ceil(nav.right), y: Math.ceil(header.bottom), w: innerWidth - 16 - Math.ceil(nav.right), h: innerHeight - Math.ceil(header.bottom) };`);

  /** Captures the main area once the window shows the page's change. */
  const captureMain = (name) => captureSettled(desktop, host, mainArea, join(home.root, name));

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
      const picture = await captureMain(`${theme}-picture`);
      await page.execute('for (const rule of arguments[0]) document.styleSheets[0].insertRule(rule, 0);', BOX_SHADOW_RULES);
      const blurred = await captureMain(`${theme}-blurred`);
      await page.execute('for (let n = 0; n <= arguments[0].length; n++) document.styleSheets[0].deleteRule(0);', BOX_SHADOW_RULES);
      const { peak, differing, over, total } = differences(picture, blurred, 2);
      assert.ok(differing > 0, 'the box-shadow was drawn: a blur differs from the picture somewhere');
      assert.ok(peak <= 8, `largest difference ${peak}`);
      assert.ok(over < total / 1000, `${over} of ${total} pixels differ by more than 2`);
    });
  }
});
