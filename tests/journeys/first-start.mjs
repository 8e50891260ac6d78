// First start: the welcome guide, the feature tour, the today tab with the
// child's name, and no guide after the app is closed and started again.
import assert from 'node:assert/strict';

import { waitUntilShown } from './page-states.mjs';

const STEP = '#guideOverlay .guide-step.active';
const LISTS = ['qingchuan_schedule_v1', 'qingchuan_tasks_v1', 'qingchuan_alarms_v1',
  'qingchuan_shortterm_v1', 'qingchuan_readingplans_v1'];

const guideState = (app) => app.run(() => {
  const overlay = document.getElementById('guideOverlay');
  return {
    shown: overlay.classList.contains('show') && getComputedStyle(overlay).display !== 'none',
    step: overlay.querySelector('.guide-step.active')?.dataset.step ?? null,
  };
});

const tourState = (app) => app.run(() => ({
  panel: document.getElementById('tourOverlay').classList.contains('show'),
  mask: document.getElementById('tourMask').classList.contains('show'),
  emoji: document.getElementById('tourEmoji').textContent,
  title: document.getElementById('tourTitle').textContent,
  focused: [...document.querySelectorAll('.tour-focus')].map((el) => el.dataset.tourTitle),
  settingsActive: document.getElementById('tab-settings').classList.contains('active'),
}));

export const firstStart = {
  title: 'first start → welcome guide → tour → today',
  steps: [
    ['with empty storage the guide covers the window at step 1', async (app) => {
      assert.deepEqual(await app.storage(), {});
      // The desktop host first looks for backups to offer, which takes a moment.
      const guide = await waitUntilShown(app, 'the welcome guide', () => guideState(app), (state) => state.shown);
      assert.deepEqual(guide, { shown: true, step: '1' });
    }],

    ['name, blank data, 开始使用 and 进入应用 store the profile and start the tour on the settings tab', async (app) => {
      await app.click(`${STEP} [data-guide-next]`);
      assert.equal((await guideState(app)).step, '2');
      await app.type('#guideName', '  小雨 ');
      await app.click(`${STEP} [data-guide-next]`);
      assert.equal((await guideState(app)).step, '3');
      await app.click('.demo-card[data-demo="blank"]');
      await app.click(`${STEP} [data-guide-finish-demo]`);
      assert.equal((await guideState(app)).step, '4');
      await app.click(`${STEP} [data-guide-finish]`);

      const tour = await waitUntilShown(app, 'the tour panel', () => tourState(app), (state) => state.panel);
      assert.deepEqual(tour, {
        panel: true, mask: true, emoji: '🙋', title: '个人档案', focused: ['档案'], settingsActive: true,
      });
      assert.equal((await guideState(app)).shown, false);

      const stored = await app.storage();
      assert.deepEqual(stored.qingchuan_profile_v1, { name: '小雨', birthday: '', stage: '', startDate: '' });
      for (const key of LISTS) assert.deepEqual(stored[key], [], key);
    }],

    ['跳过 ends the tour; the today tab shows the name in the header', async (app) => {
      await app.click('#tourSkip');
      const tour = await tourState(app);
      assert.deepEqual([tour.panel, tour.mask, tour.focused], [false, false, []]);
      await app.click('.nav-btn[data-tab="today"]');
      assert.equal(await app.run(() => document.getElementById('tab-today').classList.contains('active')), true);
      assert.match(await app.text('#subTitle'), /^👤\s*小雨$/);
    }],

    ['after closing and starting again, the guide stays closed and the records are kept', async (app) => {
      const before = await app.storage();
      await app.restart();
      assert.deepEqual(await app.storage(), before);
      assert.equal((await guideState(app)).shown, false);
      assert.equal((await tourState(app)).panel, false);
      assert.match(await app.text('#subTitle'), /^👤\s*小雨$/);
    }],
  ],
};
