// The cards' shadow is a picture stretched around each card; it must look like
// the blurred box-shadow it stands in for, in every theme, on wide and narrow
// windows (where the settings' save bar, pinned above the bottom bar, keeps a
// shadow of its own).
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp, zonedTime } from '../lib/app.mjs';
import { BOX_SHADOW_RULES, CARD_RECORDS } from '../lib/card-shadow-fixture.mjs';
import { differences } from '../lib/screen-compare.mjs';

const VIEWS = [
  { theme: 'warm', tab: 'today', viewport: { width: 1024, height: 720 } },
  { theme: 'cool', tab: 'check', viewport: { width: 1024, height: 720 } },
  { theme: 'hi', tab: 'read', viewport: { width: 1024, height: 720 } },
  { theme: 'warm', tab: 'settings', viewport: { width: 390, height: 844 } },
];

describe('card shadow', () => {
  let app;
  let shots;
  before(async () => {
    app = await startApp();
    shots = mkdtempSync(join(tmpdir(), 'qc-card-shadow-'));
  });
  after(async () => {
    await app.close();
    rmSync(shots, { recursive: true, force: true });
  });

  for (const { theme, tab, viewport } of VIEWS) {
    it(`looks like the box-shadow it replaces: ${theme}, ${tab}, ${viewport.width} px wide`, async () => {
      const page = await app.open({ storage: { ...CARD_RECORDS, undefined: JSON.stringify(theme) }, viewport });
      assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), theme);
      await page.click(`.nav-btn[data-tab="${tab}"]`);
      // The header's clock shows seconds: time stands still for the two screenshots.
      await page.clock.pauseAt(zonedTime('2026-08-05T10:00:05'));
      const shot = async (name) => {
        const path = join(shots, `${theme}-${tab}-${name}.png`);
        await page.screenshot({ path, animations: 'disabled', caret: 'hide' });
        return path;
      };
      const picture = await shot('picture');
      await page.evaluate((rules) => rules.forEach((rule) => document.styleSheets[0].insertRule(rule, 0)), BOX_SHADOW_RULES);
      const blurred = await shot('blurred');
      const { peak, differing, over, total } = differences(picture, blurred, 2);
      assert.ok(differing > 0, 'the box-shadow was drawn: a blur differs from the picture somewhere');
      // Blurs differ by a step or two; the card's edge, at a fraction of a
      // pixel, by a few more on a few pixels. A misplaced or missing shadow
      // differs by ten steps and more along whole edges.
      assert.ok(peak <= 8, `largest difference ${peak}`);
      assert.ok(over < total / 1000, `${over} of ${total} pixels differ by more than 2`);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }
});
