// A tab left for another in the desktop window: while it is folded away it
// takes no room and draws nothing, on a narrow window its pinned bar
// included, and it is hidden once the tab that opens has been drawn.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';

import { startJourney, waitFor } from './lib/journey.mjs';
import { captureSettled } from './lib/window-states.mjs';
import { FRAME_NOTICES } from '../lib/app.mjs';
import { differences } from '../lib/screen-compare.mjs';
import { CARD_RECORDS } from '../lib/card-shadow-fixture.mjs';

describe('a tab left for another in the desktop window', () => {
  let journey;
  let page;

  before(async () => {
    journey = await startJourney();
    page = await journey.start();
    await page.seed(CARD_RECORDS);
    // Narrow: the settings tab pins its save bar above the navigation.
    await page.command('POST', '/window/rect', { width: 390, height: 800 });
  });

  after(async () => {
    await journey?.stop();
  });

  /** Under the header (whose clock moves on), short of the overlay scroll bar. */
  const belowHeader = () => page.execute(`const header = document.querySelector('.app-header').getBoundingClientRect();
    return { x: 0, y: Math.ceil(header.bottom), w: innerWidth - 16, h: innerHeight - Math.ceil(header.bottom) };`);

  test('folded, it leaves the window as the tab that opens draws it alone; then it is hidden', async () => {
    await page.click('.nav-btn[data-tab="settings"]');
    await waitFor('the settings tab drawn whole', () => page.execute(
      "return !document.querySelector('.drawn-later, .tab-panel.folded-away')"));
    await page.execute(`(${FRAME_NOTICES.hold})();`);
    const left = await page.execute(`document.querySelector('.nav-btn[data-tab="timer"]').click();
      for (const fade of document.getElementById('tab-timer').getAnimations()) fade.finish();
      document.activeElement?.blur();
      const settings = document.getElementById('tab-settings');
      return { folded: settings.classList.contains('folded-away'), laidOut: settings.getClientRects().length > 0,
        height: settings.getBoundingClientRect().height, bar: getComputedStyle(settings.querySelector('.settings-actions')).position };`);
    assert.deepEqual(left, { folded: true, laidOut: true, height: 0, bar: 'fixed' });
    const whileFolded = await captureSettled(journey.desktop, page.session, belowHeader, join(journey.home.root, 'folded'));

    await page.execute(`(${FRAME_NOTICES.send})();`);
    await waitFor('the settings tab hidden', () => page.execute(
      "return document.getElementById('tab-settings').getClientRects().length === 0"));
    const hidden = await captureSettled(journey.desktop, page.session, belowHeader, join(journey.home.root, 'hidden'));
    assert.equal(differences(whileFolded, hidden, 0).differing, 0);
  });
});
