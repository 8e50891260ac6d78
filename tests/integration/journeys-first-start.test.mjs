// First start on the real host: the welcome guide, the feature tour, the today
// tab with the child's name, and no guide after the window is closed and the
// app started again.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { startJourney, waitFor } from './lib/journey.mjs';

const STEP = '#guideOverlay .guide-step.active';
const LISTS = ['qingchuan_schedule_v1', 'qingchuan_tasks_v1', 'qingchuan_alarms_v1',
  'qingchuan_shortterm_v1', 'qingchuan_readingplans_v1'];

function guideState(host) {
  return host.execute(`const overlay = document.getElementById('guideOverlay');
    return { shown: overlay.classList.contains('show') && getComputedStyle(overlay).display !== 'none',
      step: overlay.querySelector('.guide-step.active')?.dataset.step ?? null };`);
}

function tourState(host) {
  return host.execute(`return {
    panel: document.getElementById('tourOverlay').classList.contains('show'),
    mask: document.getElementById('tourMask').classList.contains('show'),
    emoji: document.getElementById('tourEmoji').textContent,
    title: document.getElementById('tourTitle').textContent,
    focused: [...document.querySelectorAll('.tour-focus')].map((el) => el.dataset.tourTitle),
    settingsActive: document.getElementById('tab-settings').classList.contains('active'),
  };`);
}

describe('journey: first start → welcome guide → tour → today', () => {
  let journey;
  before(async () => {
    journey = await startJourney();
    await journey.start();
  });
  after(async () => {
    await journey?.stop();
  });

  test('with empty storage the guide covers the window at step 1', async () => {
    assert.deepEqual(await journey.host.storage(), {});
    assert.deepEqual(await guideState(journey.host), { shown: true, step: '1' });
  });

  test('name, blank data, 开始使用 and 进入应用 store the profile and start the tour on the settings tab', async () => {
    const host = journey.host;
    await host.click(`${STEP} [data-guide-next]`);
    assert.equal((await guideState(host)).step, '2');
    await host.type('#guideName', '  小雨 ');
    await host.click(`${STEP} [data-guide-next]`);
    assert.equal((await guideState(host)).step, '3');
    await host.click('.demo-card[data-demo="blank"]');
    await host.click(`${STEP} [data-guide-finish-demo]`);
    assert.equal((await guideState(host)).step, '4');
    await host.click(`${STEP} [data-guide-finish]`);

    const tour = await waitFor('the tour panel', async () => {
      const state = await tourState(host);
      return state.panel && state;
    }, 5000);
    assert.deepEqual(tour, {
      panel: true, mask: true, emoji: '🙋', title: '个人档案', focused: ['档案'], settingsActive: true,
    });
    assert.equal((await guideState(host)).shown, false);

    const stored = await host.storage();
    assert.deepEqual(stored.qingchuan_profile_v1, { name: '小雨', birthday: '', stage: '', startDate: '' });
    for (const key of LISTS) assert.deepEqual(stored[key], [], key);
  });

  test('跳过 ends the tour; the today tab shows the name in the header', async () => {
    const host = journey.host;
    await host.click('#tourSkip');
    const tour = await tourState(host);
    assert.deepEqual([tour.panel, tour.mask, tour.focused], [false, false, []]);
    await host.click('.nav-btn[data-tab="today"]');
    assert.equal(await host.execute('return document.getElementById("tab-today").classList.contains("active")'), true);
    assert.match(await host.text('#subTitle'), /^👤\s*小雨$/);
  });

  test('after closing the window and starting again, the guide stays closed and the records are kept', async () => {
    const before = await journey.host.storage();
    const host = await journey.restart();
    assert.deepEqual(await host.storage(), before);
    assert.equal((await guideState(host)).shown, false);
    assert.equal((await tourState(host)).panel, false);
    assert.match(await host.text('#subTitle'), /^👤\s*小雨$/);
  });
});
