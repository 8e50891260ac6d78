import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp } from '../lib/app.mjs';

const NAMED = { qingchuan_profile_v1: { name: '小雨' } };
const TARGETS = ['档案', '作息', '任务', '闹钟', '里程碑', '阅读', '打印', '数据'];

/** Everything a test needs to know about the tour's state on the page. */
function tourState(page) {
  return page.evaluate(() => {
    const focused = [...document.querySelectorAll('.tour-focus')];
    return {
      panel: document.getElementById('tourOverlay').classList.contains('show'),
      mask: document.getElementById('tourMask').classList.contains('show'),
      emoji: document.getElementById('tourEmoji').textContent,
      title: document.getElementById('tourTitle').textContent,
      text: document.getElementById('tourText').textContent,
      next: document.getElementById('tourNext').textContent,
      dots: [...document.querySelectorAll('#tourDots .tdot')].map((dot) =>
        ['active', 'done'].filter((name) => dot.classList.contains(name)).join(' '),
      ),
      focused: focused.map((el) => el.dataset.tourTitle),
      settingsActive: document.getElementById('tab-settings').classList.contains('active'),
    };
  });
}

function headingStyle(page, target) {
  return page.$eval(`h3[data-tour-title="${target}"]`, (el) => ({
    inlinePosition: el.style.position,
    inlineZ: el.style.zIndex,
    position: getComputedStyle(el).position,
    zIndex: getComputedStyle(el).zIndex,
  }));
}

/** Starts the tour the way the user does at a first start: skipping the guide. */
async function startFromGuide(page) {
  await page.click('[data-guide-skip]');
}

async function startFromSettings(page) {
  await page.click('.nav-btn[data-tab="settings"]');
  await page.click('#tourBtn');
}

async function pressNext(page, times) {
  for (let i = 0; i < times; i++) await page.click('#tourNext');
}

describe('feature tour', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  it('opens on the settings tab at step 1 with the profile heading ringed above the dimmed page', async () => {
    const page = await app.open();
    const before = await page.$eval('h3[data-tour-title="档案"]', (el) => getComputedStyle(el).position);
    await startFromGuide(page);
    const state = await tourState(page);
    assert.equal(state.settingsActive, true);
    assert.equal(state.panel, true);
    assert.equal(state.mask, true);
    assert.equal(state.emoji, '🙋');
    assert.equal(state.title, '个人档案');
    assert.equal(state.text, '个人信息在这里维护，同步出现在标题栏。有了名字引导页将不再自动弹出。');
    assert.equal(state.next, '下一步');
    assert.deepEqual(state.dots, ['active', '', '', '', '', '', '', '']);
    assert.deepEqual(state.focused, ['档案']);
    const style = await headingStyle(page, '档案');
    assert.equal(style.zIndex, '10000');
    assert.equal(style.position, before === 'static' ? 'relative' : before);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('walks the eight groups in order and ends on "完成" with everything released', async () => {
    const page = await app.open({ storage: NAMED });
    const before = await page.$$eval('h3[data-tour-title]', (all) =>
      all.map((el) => [el.dataset.tourTitle, getComputedStyle(el).position]),
    );
    await startFromSettings(page);
    const seen = [];
    for (let i = 0; i < TARGETS.length; i++) {
      const state = await tourState(page);
      seen.push([state.emoji, state.title, state.focused.join()]);
      if (i === 3) assert.deepEqual(state.dots, ['done', 'done', 'done', 'active', '', '', '', '']);
      assert.equal(state.next, i === TARGETS.length - 1 ? '完成' : '下一步');
      await page.click('#tourNext');
    }
    assert.deepEqual(seen, [
      ['🙋', '个人档案', '档案'],
      ['\u{1F5D3}\uFE0F', '作息表', '作息'],
      ['📝', '每日任务', '任务'],
      ['⏰', '闹钟时间表', '闹钟'],
      ['🏁', '短期里程碑', '里程碑'],
      ['📖', '阅读计划', '阅读'],
      ['\u{1F5A8}\uFE0F', '打印', '打印'],
      ['💾', '数据管理', '数据'],
    ]);
    const state = await tourState(page);
    assert.equal(state.panel, false);
    assert.equal(state.mask, false);
    assert.deepEqual(state.focused, []);
    assert.equal(state.settingsActive, true, 'the tour leaves the user on the settings tab');
    const after = await page.$$eval('h3[data-tour-title]', (all) =>
      all.map((el) => [el.dataset.tourTitle, getComputedStyle(el).position, el.style.position, el.style.zIndex]),
    );
    assert.deepEqual(
      after,
      before.map(([title, position]) => [title, position, '', '']),
    );
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('"跳过" on step 3 ends the tour the same way', async () => {
    const page = await app.open({ storage: NAMED });
    await startFromSettings(page);
    await pressNext(page, 2);
    assert.deepEqual((await tourState(page)).focused, ['任务']);
    await page.click('#tourSkip');
    const state = await tourState(page);
    assert.equal(state.panel, false);
    assert.equal(state.mask, false);
    assert.deepEqual(state.focused, []);
    const style = await headingStyle(page, '任务');
    assert.deepEqual([style.inlinePosition, style.inlineZ, style.zIndex], ['', '', 'auto']);
    await page.context().close();
  });

  it('keeps every control under the mask out of reach, the ringed heading included', async () => {
    const page = await app.open({ storage: NAMED });
    await startFromSettings(page);
    for (const selector of ['.nav-btn[data-tab="today"]', '#tourBtn', '#reGuideBtn', 'h3[data-tour-title="档案"]', '.header-title']) {
      const hit = await page.$eval(selector, (el) => {
        const box = el.getBoundingClientRect();
        const top = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        return top ? top.id || top.className : null;
      });
      assert.ok(hit === 'tourMask' || String(hit).startsWith('tour'), `${selector} is covered, got ${hit}`);
    }
    // A real click where the 今日 button is changes nothing.
    const box = await page.locator('.nav-btn[data-tab="today"]').boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    assert.equal((await tourState(page)).settingsActive, true);
    assert.equal((await tourState(page)).panel, true);
    await page.context().close();
  });

  it('"功能引导" while a tour runs starts it again at step 1, releasing the old focus', async () => {
    const page = await app.open({ storage: NAMED });
    await startFromSettings(page);
    await pressNext(page, 4);
    await page.evaluate(() => document.getElementById('tourBtn').click());
    const state = await tourState(page);
    assert.equal(state.title, '个人档案');
    assert.deepEqual(state.focused, ['档案']);
    assert.equal((await headingStyle(page, '里程碑')).inlineZ, '');
    await page.context().close();
  });

  it('shows a step whose heading is missing without a focus', async () => {
    const page = await app.open({ storage: NAMED });
    await startFromSettings(page);
    await page.$eval('h3[data-tour-title="作息"]', (el) => el.remove());
    await page.click('#tourNext');
    const state = await tourState(page);
    assert.equal(state.title, '作息表');
    assert.deepEqual(state.focused, []);
    assert.equal(state.mask, true);
    assert.equal((await headingStyle(page, '档案')).inlineZ, '');
    await page.context().close();
  });

  it('lays out the card of a step\'s heading that still waits below the view, so the heading can be brought into view', async () => {
    const page = await app.open({ storage: NAMED });
    // A visit teaches the cards where they lie; the next opening leaves those
    // below the view to be laid out just after the frame that shows the tab.
    await page.click('.nav-btn[data-tab="settings"]');
    await page.locator('#saveSettings').waitFor();
    await page.click('.nav-btn[data-tab="today"]');
    const seen = await page.evaluate((targets) => {
      document.querySelector('.nav-btn[data-tab="settings"]').click();
      const heading = (target) => document.querySelector(`h3[data-tour-title="${target}"]`);
      const step = targets.findIndex((target) => heading(target).closest('.drawn-later'));
      document.getElementById('tourBtn').click();
      for (let i = 0; i < step; i++) document.getElementById('tourNext').click();
      const shown = heading(targets[step]);
      return { step, laidOut: shown.getClientRects().length > 0, lifted: shown.classList.contains('tour-focus') };
    }, TARGETS);
    assert.ok(seen.step > 0, 'a step\'s card waited');
    assert.deepEqual([seen.laidOut, seen.lifted], [true, true]);
    await page.context().close();
  });

  it('gives a heading that has its own inline position and stacking back exactly', async () => {
    const page = await app.open({ storage: NAMED });
    await page.click('.nav-btn[data-tab="settings"]');
    await page.$eval('h3[data-tour-title="档案"]', (el) => {
      el.style.position = 'relative';
      el.style.zIndex = '3';
    });
    await page.click('#tourBtn');
    assert.equal((await headingStyle(page, '档案')).zIndex, '10000');
    await page.click('#tourSkip');
    const style = await headingStyle(page, '档案');
    assert.deepEqual([style.inlinePosition, style.inlineZ], ['relative', '3']);
    await page.context().close();
  });
});

// A stand-in for the browser's install offer (beforeinstallprompt).
function offerInstallInit() {
  window.__prompted = 0;
  window.__workers = [];
  Object.defineProperty(ServiceWorkerContainer.prototype, 'register', {
    configurable: true,
    value(url) {
      window.__workers.push(String(url));
      return Promise.resolve({});
    },
  });
  window.__offerInstall = () => {
    const event = new Event('beforeinstallprompt', { cancelable: true });
    event.prompt = () => {
      window.__prompted += 1;
      return Promise.resolve();
    };
    window.dispatchEvent(event);
    return event.defaultPrevented;
  };
}

function desktopHostInit() {
  window.qingchuanHost = { invoke: async () => ({}) };
}

describe('install prompt', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  const promptShown = (page) => page.$eval('#installPromptOverlay', (el) => getComputedStyle(el).display !== 'none');

  it('in a browser: registers the offline worker and offers "添加到主屏幕" after the tour', async () => {
    const page = await app.open({ storage: NAMED, init: offerInstallInit, serviceWorkers: 'allow' });
    assert.deepEqual(await page.evaluate(() => window.__workers), ['./sw.js']);
    assert.equal(await page.evaluate(() => window.__offerInstall()), true, "the browser's own banner is held back");
    assert.equal(await promptShown(page), false);
    await startFromSettings(page);
    await page.click('#tourSkip');
    assert.equal(await promptShown(page), true);
    assert.match(await page.textContent('#installPromptOverlay'), /添加到主屏幕/);
    await page.click('[data-install-accept]');
    assert.equal(await page.evaluate(() => window.__prompted), 1);
    assert.equal(await promptShown(page), false);
    // The offer is used up: another tour ends without it.
    await page.click('#tourBtn');
    await page.click('#tourSkip');
    assert.equal(await promptShown(page), false);
    await page.context().close();
  });

  it('in a browser without an install offer: the tour ends with no prompt', async () => {
    const page = await app.open({ storage: NAMED, init: offerInstallInit, serviceWorkers: 'allow' });
    await startFromSettings(page);
    await page.click('#tourSkip');
    assert.equal(await promptShown(page), false);
    await page.context().close();
  });

  it('inside the desktop host: no worker registered and no prompt, even when offered', async () => {
    const page = await app.open({ storage: NAMED, init: `(${offerInstallInit})(); (${desktopHostInit})();`, serviceWorkers: 'allow' });
    assert.deepEqual(await page.evaluate(() => window.__workers), []);
    await page.evaluate(() => window.__offerInstall());
    await startFromSettings(page);
    await page.click('#tourSkip');
    assert.equal(await promptShown(page), false);
    await page.context().close();
  });
});
