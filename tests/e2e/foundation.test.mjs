// The built page as a whole: it loads from ui/dist, stores through local
// storage write-through, survives a restart, and a storage that refuses writes
// neither stops the page nor hides the failure from the user.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, readStorage } from '../lib/app.mjs';

const FULL_STORAGE = () => {
  Storage.prototype.setItem = function refuse() {
    throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
  };
};

describe('page foundation', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  it('loads from ui/dist and writes nothing at start-up', async () => {
    const page = await app.open();
    assert.equal(await page.locator('.header-title').textContent(), '晴川历');
    assert.deepEqual(await readStorage(page), {});
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('a saved change is stored at once and survives a restart', async () => {
    const page = await app.open({ storage: { qingchuan_profile_v1: { name: '小雨' } } });
    await page.locator('.theme-btn[data-theme="cool"]').click();
    assert.equal((await readStorage(page)).undefined, 'cool');
    await page.reload();
    assert.equal(await page.locator('.theme-btn.active').getAttribute('data-theme'), 'cool');
    assert.deepEqual((await readStorage(page)).qingchuan_profile_v1, { name: '小雨' });
    await page.context().close();
  });

  it('a full storage keeps the page running and the change on screen, and warns once', async () => {
    const page = await app.open({ init: FULL_STORAGE, storage: { qingchuan_profile_v1: { name: '小雨' } } });
    assert.equal(await page.locator('#saveWarning').count(), 0, 'no warning before a write fails');
    await page.locator('.theme-btn[data-theme="cool"]').click();
    await page.locator('.theme-btn[data-theme="hi"]').click();
    assert.equal(await page.locator('.theme-btn.active').getAttribute('data-theme'), 'hi');
    assert.equal(await page.locator('#saveWarning').count(), 1);
    assert.match(await page.locator('#saveWarning').textContent(), /未能保存/);
    await page.locator('.nav-btn[data-tab="check"]').click();
    assert.equal(await page.locator('#tab-check').getAttribute('class'), 'tab-panel active');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});
