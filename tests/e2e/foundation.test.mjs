import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, readStorage } from '../lib/app.mjs';

describe('page foundation', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  it('loads the built page from ui/dist without writing anything at start-up', async () => {
    const page = await app.open();
    assert.equal(await page.locator('.header-title').textContent(), '晴川历');
    assert.deepEqual(await readStorage(page), {});
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});
