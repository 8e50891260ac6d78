// The cards' shadow is a picture stretched around each card; it must look like
// the blurred box-shadow it stands in for, in every theme, on wide and narrow
// windows (where the settings' save bar, pinned above the bottom bar, keeps a
// shadow of its own).
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, zonedTime } from '../lib/app.mjs';
import { BOX_SHADOW_RULES, CARD_RECORDS } from '../lib/card-shadow-fixture.mjs';

const VIEWS = [
  { theme: 'warm', tab: 'today', viewport: { width: 1024, height: 720 } },
  { theme: 'cool', tab: 'check', viewport: { width: 1024, height: 720 } },
  { theme: 'hi', tab: 'read', viewport: { width: 1024, height: 720 } },
  { theme: 'warm', tab: 'settings', viewport: { width: 390, height: 844 } },
];

/** Per channel, the largest difference of two screenshots, and how many pixels differ at all and by more than `step`. */
async function compare(blank, first, second, step) {
  return blank.evaluate(async ([a, b, limit]) => {
    const pixels = async (base64) => {
      const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))]));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    };
    const [x, y] = [await pixels(a), await pixels(b)];
    let largest = 0;
    let differing = 0;
    let over = 0;
    for (let i = 0; i < x.length; i += 4) {
      const d = Math.max(Math.abs(x[i] - y[i]), Math.abs(x[i + 1] - y[i + 1]), Math.abs(x[i + 2] - y[i + 2]));
      largest = Math.max(largest, d);
      if (d > 0) differing++;
      if (d > limit) over++;
    }
    return { largest, differing, over, total: x.length / 4 };
  }, [first.toString('base64'), second.toString('base64'), step]);
}

describe('card shadow', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(() => app.close());

  for (const { theme, tab, viewport } of VIEWS) {
    it(`looks like the box-shadow it replaces: ${theme}, ${tab}, ${viewport.width} px wide`, async () => {
      const page = await app.open({ storage: { ...CARD_RECORDS, undefined: JSON.stringify(theme) }, viewport });
      assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), theme);
      await page.click(`.nav-btn[data-tab="${tab}"]`);
      // The header's clock shows seconds: time stands still for the two screenshots.
      await page.clock.pauseAt(zonedTime('2026-08-05T10:00:05'));
      const shot = () => page.screenshot({ animations: 'disabled', caret: 'hide' });
      const picture = await shot();
      await page.evaluate((rules) => rules.forEach((rule) => document.styleSheets[0].insertRule(rule, 0)), BOX_SHADOW_RULES);
      const blurred = await shot();
      const blank = await page.context().newPage();
      const { largest, differing, over, total } = await compare(blank, picture, blurred, 2);
      assert.ok(differing > 0, 'the box-shadow was drawn: a blur differs from the picture somewhere');
      // Blurs differ by a step or two; the card's edge, at a fraction of a
      // pixel, by a few more on a few pixels. A misplaced or missing shadow
      // differs by ten steps and more along whole edges.
      assert.ok(largest <= 8, `largest difference ${largest}`);
      assert.ok(over < total / 1000, `${over} of ${total} pixels differ by more than 2`);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }
});
