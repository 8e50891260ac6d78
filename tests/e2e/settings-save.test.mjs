// The settings saves: a start date saved in the welcome guide or the profile
// card shows in the header's day count at once, "💾 保存设置" stores the
// profile card as it is shown, and the two functions the desktop host asks
// before closing: whether the settings hold unsaved edits, and whether the
// last save reached storage.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';
import { startApp, openHeld, readStorage, answerDialogs } from '../lib/app.mjs';

const NOW = '2026-08-05T10:00:00';
const text = (page, selector) => page.locator(selector).textContent();

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app.close();
});

describe('saving the profile', () => {
  const PROFILE = { name: '小雨', gender: '女', birthday: '', stage: '三年级', startDate: '2026-08-01' };

  it('the start date typed in the welcome guide shows in the day count at once', async () => {
    const page = await openHeld(app, NOW);
    assert.match(await text(page, '#dateBadge'), / · 已陪伴你 5 天 /);
    await page.locator('#guideOverlay .guide-step.active [data-guide-next]').click();
    await page.fill('#guideName', '小雨');
    await page.fill('#guideStart', '2026-08-05');
    await page.locator('#guideOverlay .guide-step.active [data-guide-next]').click();
    await page.click('[data-guide-finish-demo]');
    assert.match(await text(page, '#dateBadge'), /^📅 2026-08-05 周三 · 已陪伴你 1 天 \d\d:\d\d:\d\d$/);
    assert.equal(await text(page, '#subTitle .sub-text'), '小雨 · 始于2026.08.05');
    await page.context().close();
  });

  it('"💾 保存档案" with a new start date shows it in the day count at once', async () => {
    const page = await openHeld(app, NOW, { storage: { qingchuan_profile_v1: PROFILE } });
    await page.click('.nav-btn[data-tab="settings"]');
    await page.fill('[data-pf="startDate"]', '2026-08-04');
    await page.click('#saveProfile');
    assert.match(await text(page, '#dateBadge'), / · 已陪伴你 2 天 /);
    assert.equal(await text(page, '#subTitle .sub-text'), '小雨 · 女 · 始于2026.08.04 · 三年级');
    await page.context().close();
  });

  it('"💾 保存设置" stores a name typed into the profile card, also across a restart', async () => {
    const page = await openHeld(app, NOW, { storage: { qingchuan_profile_v1: PROFILE } });
    await page.click('.nav-btn[data-tab="settings"]');
    await page.fill('[data-pf="name"]', '小雪');
    await page.click('#saveSettings');
    assert.equal(await text(page, '#saveSettings'), '✅ 已保存');
    assert.deepEqual((await readStorage(page)).qingchuan_profile_v1, { ...PROFILE, name: '小雪' });
    assert.equal(await text(page, '#subTitle .sub-text'), '小雪 · 女 · 始于2026.08.01 · 三年级');

    await page.reload();
    await page.click('.nav-btn[data-tab="settings"]');
    assert.equal(await page.inputValue('[data-pf="name"]'), '小雪');
    assert.equal(await text(page, '#subTitle .sub-text'), '小雪 · 女 · 始于2026.08.01 · 三年级');
    await page.context().close();
  });

  // Fields the profile lacks, or values a field cannot show, are not edits:
  // saving the settings leaves such a profile exactly as it was stored.
  const UNTOUCHED = [
    ['a profile with a name only', { name: '小雨' }],
    ['a birthday the date field cannot show', { name: '小雨', birthday: '2016-9-1' }],
    ['a gender the list does not offer', { ...PROFILE, gender: '其他' }],
  ];
  for (const [name, profile] of UNTOUCHED) {
    it(`"💾 保存设置" without a profile edit keeps ${name} as stored`, async () => {
      const page = await openHeld(app, NOW, { storage: { qingchuan_profile_v1: profile } });
      await page.click('.nav-btn[data-tab="settings"]');
      await page.click('#saveSettings');
      assert.deepEqual((await readStorage(page)).qingchuan_profile_v1, profile);
      await page.context().close();
    });
  }
});

// The page's own bundle with the two settings functions that the desktop host
// asks before closing, exposed on window. It replaces the built script, so
// the functions share the page's state.
const SRC = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../ui/src');
async function probeBundle() {
  const result = await build({
    stdin: {
      contents: `import './main.js';
        import { hasUnsavedSettingsEdits, prepareSettings, saveSettings } from './views/settings/editors.js';
        import { getDraft } from './store/store.js';
        window.__settings = { hasUnsavedSettingsEdits, prepareSettings, saveSettings, hasDraft: () => getDraft() !== null };`,
      resolveDir: SRC,
      loader: 'js',
    },
    bundle: true,
    write: false,
    format: 'esm',
    logLevel: 'warning',
  });
  return result.outputFiles[0].text;
}

describe('unsaved settings edits', () => {
  let bundle;
  before(async () => {
    bundle = await probeBundle();
  });

  const PROFILE = { qingchuan_profile_v1: { name: '小雨', gender: '女', birthday: '', stage: '三年级', startDate: '2026-08-01' } };

  async function openProbed(storage, options = {}) {
    const page = await openHeld(app, NOW, { storage, ...options });
    await page.route(/\/assets\/index-[^/]*\.js$/, (route) => route.fulfill({ contentType: 'text/javascript', body: bundle }));
    await page.reload();
    await page.waitForFunction(() => window.__settings !== undefined);
    return page;
  }
  const unsaved = (page) => page.evaluate(() => window.__settings.hasUnsavedSettingsEdits());
  const openSettings = (page) => page.evaluate(() => document.querySelector('.nav-btn[data-tab="settings"]').click());
  const routineTime = '#setSchedule .sched-row >> nth=0 >> .s-time';

  const CASES = [
    ['no draft yet: the settings tab was never opened', PROFILE, async () => {}, false],
    ['the tab opened and nothing edited', PROFILE, openSettings, false],
    ['the tab opened with no profile stored yet', {}, openSettings, false],
    ['a reminder added on the today tab to the store and the draft', PROFILE, async (page) => {
      await openSettings(page);
      await page.click('.nav-btn[data-tab="today"]');
      await page.click('#todaySchedule .add-alarm-btn:not(.added) >> nth=0');
    }, false],
    ['a name typed into the profile card', PROFILE, async (page) => {
      await openSettings(page);
      await page.fill('[data-pf="name"]', '小雪');
    }, true],
    ['a routine time typed and not yet committed', PROFILE, async (page) => {
      await openSettings(page);
      await page.fill(routineTime, '06:00-07:00');
    }, true],
    ['a routine edit committed, then another tab shown', PROFILE, async (page) => {
      await openSettings(page);
      await page.fill(routineTime, '06:00-07:00');
      await page.press(routineTime, 'Tab');
      await page.click('.nav-btn[data-tab="today"]');
    }, true],
    ['a row deleted', PROFILE, async (page) => {
      await openSettings(page);
      await page.click('#setTasks .set-row >> nth=0 >> .del');
    }, true],
    ['profile typing left behind by showing another tab (refilled on return)', PROFILE, async (page) => {
      await openSettings(page);
      await page.fill('[data-pf="name"]', '小雪');
      await page.click('.nav-btn[data-tab="today"]');
    }, false],
    ['a typed name stored with "💾 保存档案"', PROFILE, async (page) => {
      await openSettings(page);
      await page.fill('[data-pf="name"]', '小雪');
      await page.click('#saveProfile');
    }, false],
    ['edits stored with "💾 保存设置"', PROFILE, async (page) => {
      await openSettings(page);
      await page.fill('[data-pf="name"]', '小雪');
      await page.fill(routineTime, '06:00-07:00');
      await page.click('#setTasks .set-row >> nth=0 >> .del');
      await page.click('#saveSettings');
    }, false],
    ['edits undone', PROFILE, async (page) => {
      answerDialogs(page);
      await openSettings(page);
      await page.fill(routineTime, '06:00-07:00');
      await page.click('#addTaskRow');
      await page.click('#resetSettings');
    }, false],
  ];
  for (const [name, storage, act, expected] of CASES) {
    it(`${name}: ${expected}`, async () => {
      const page = await openProbed(storage);
      await act(page);
      assert.equal(await unsaved(page), expected);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }

  // The page draws the hidden settings tab while idle after its start
  // (prepareSettings, called here at a moment of the test's choosing).
  it('drawn ahead of the first visit: no draft is made, the visit keeps the rows, and a save gathers them', async () => {
    const page = await openProbed(PROFILE);
    await page.evaluate(() => window.__settings.prepareSettings());
    assert.equal(await page.evaluate(() => window.__settings.hasDraft()), false);
    assert.equal(await page.locator('#setSchedule .sched-row').count(), 12);
    await page.evaluate(() => {
      for (const row of document.querySelectorAll('#setSchedule .sched-row')) row.kept = true;
    });
    await openSettings(page);
    assert.equal(await page.evaluate(() => [...document.querySelectorAll('#setSchedule .sched-row')].every((row) => row.kept)), true);
    assert.equal(await unsaved(page), false);
    await page.fill('#setSchedule .sched-row >> nth=11 >> .s-time', '21:30');
    await page.click('#saveSettings');
    const schedule = (await readStorage(page)).qingchuan_schedule_v1;
    assert.equal(schedule.length, 12);
    assert.equal(schedule[11].time, '21:30');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('drawn ahead again while a draft holds typing: the typing stays', async () => {
    const page = await openProbed(PROFILE);
    await openSettings(page);
    await page.fill(routineTime, '06:00-07:00');
    await page.click('.nav-btn[data-tab="today"]');
    await page.evaluate(() => window.__settings.prepareSettings());
    await openSettings(page);
    assert.equal(await page.inputValue(routineTime), '06:00-07:00');
    assert.equal(await unsaved(page), true);
    await page.context().close();
  });

  it('saveSettings() tells whether every write reached storage', async () => {
    const refuse = () => {
      Storage.prototype.setItem = function refuse() {
        throw new DOMException('quota', 'QuotaExceededError');
      };
    };
    for (const [init, expected] of [[null, true], [refuse, false]]) {
      const page = await openProbed(PROFILE, { init });
      await openSettings(page);
      await page.fill('[data-pf="name"]', '小雪');
      assert.equal(await page.evaluate(() => window.__settings.saveSettings()), expected);
      assert.equal(await unsaved(page), false, 'the draft and the state agree after the save');
      await page.context().close();
    }
  });
});
