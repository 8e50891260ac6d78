// A tab left for another is hidden only once the tab that opens has been
// drawn and has faded in, or at once when a press or a move of the focus
// comes first. Meanwhile it stays laid out, folded away: it takes no room,
// draws nothing and takes no press, the settings tab's pinned bar on a narrow
// window included.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { holdFrameNotices, partsLaidOut, sendFrameNotices, startApp } from '../lib/app.mjs';

const STORAGE = {
  qingchuan_profile_v1: { name: '小雨', startDate: '2026-07-27' },
  qingchuan_tasks_v1: Array.from({ length: 6 }, (_, i) => ({ id: `t${i}`, name: `任务${i}`, emoji: '📘', target: '20分钟' })),
};

/** Which panels are laid out, and which of them is folded away. */
const panels = (page) => page.evaluate(() => ({
  laidOut: [...document.querySelectorAll('.tab-panel')].filter((p) => p.getClientRects().length > 0).map((p) => p.id),
  folded: [...document.querySelectorAll('.tab-panel.folded-away')].map((p) => p.id),
}));

/** Lets the tasks the page has queued run: two rounds of messages, which no fake clock holds back. */
const letTasksRun = (page) => page.evaluate(() => new Promise((resolve) => {
  const round = (then) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = then;
    channel.port2.postMessage(null);
  };
  round(() => round(resolve));
}));

/** Opens a tab and waits until it is drawn whole and nothing is folded away. */
async function openTab(page, tab) {
  await page.click(`.nav-btn[data-tab="${tab}"]`);
  await partsLaidOut(page);
  await page.waitForFunction(() => document.querySelector('.tab-panel.folded-away') === null);
}

/** Goes from `from` to `to` with the browser's frame notices held: the tab left stays folded. */
async function leave(page, from, to) {
  await openTab(page, from);
  await holdFrameNotices(page);
  await page.click(`.nav-btn[data-tab="${to}"]`);
}

describe('a tab left for another', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  it('takes no room and no press while folded, its pinned bar included, and is hidden once the tab that opens has faded in', async () => {
    const page = await app.open({ storage: STORAGE, viewport: { width: 390, height: 800 } });
    await openTab(page, 'settings');
    const bar = await page.evaluate(() => {
      const { left, top, width, height } = document.querySelector('.settings-actions').getBoundingClientRect();
      return { x: left + width / 2, y: top + height / 2, pinned: getComputedStyle(document.querySelector('.settings-actions')).position };
    });
    assert.equal(bar.pinned, 'fixed');
    await leave(page, 'settings', 'timer');
    assert.deepEqual(await panels(page), { laidOut: ['tab-timer', 'tab-settings'], folded: ['tab-settings'] });
    const seen = await page.evaluate(({ x, y }) => {
      const settings = document.getElementById('tab-settings');
      const cardTop = document.querySelector('#tab-timer .card').getBoundingClientRect().top;
      const header = document.querySelector('.app-header').getBoundingClientRect().bottom;
      // Where the settings tab's first card lies, folded away.
      const first = settings.querySelector('.card').getBoundingClientRect();
      return {
        heightOfSettings: settings.getBoundingClientRect().height,
        timerRightBelowHeader: cardTop >= header && cardTop < header + 40,
        barHit: settings.contains(document.elementFromPoint(x, y)),
        cardHit: settings.contains(document.elementFromPoint(first.left + 5, first.top + 5)),
      };
    }, bar);
    assert.deepEqual(seen, { heightOfSettings: 0, timerRightBelowHeader: true, barHit: false, cardHit: false });

    // The fade-in held: the tab left stays folded after the frame's notice.
    await page.evaluate(() => { for (const fade of document.getElementById('tab-timer').getAnimations()) fade.pause(); });
    await sendFrameNotices(page);
    await letTasksRun(page);
    assert.deepEqual((await panels(page)).folded, ['tab-settings']);
    await page.evaluate(() => { for (const fade of document.getElementById('tab-timer').getAnimations()) fade.finish(); });
    await page.waitForFunction(() => document.querySelector('.tab-panel.folded-away') === null);
    assert.deepEqual((await panels(page)).laidOut, ['tab-timer']);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  const MOVES = [
    ['a key press', (page) => page.keyboard.press('Shift')],
    ['a pointer press', async (page) => {
      const { x, y } = await page.locator('#timerDisplay').boundingBox();
      await page.mouse.move(x + 5, y + 5);
      await page.mouse.down();
      await page.mouse.up();
    }],
    ['a move of the focus', (page) => page.focus('#timerStart')],
  ];
  for (const [move, make] of MOVES) {
    it(`is hidden at once by ${move}, before it could reach a control`, async () => {
      const page = await app.open({ storage: STORAGE });
      await leave(page, 'check', 'timer');
      assert.deepEqual((await panels(page)).folded, ['tab-check']);
      await make(page);
      assert.deepEqual(await panels(page), { laidOut: ['tab-timer'], folded: [] });
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }

  it('opened again while folded, is shown as it was, its rows kept', async () => {
    const page = await app.open({ storage: STORAGE });
    await page.evaluate(() => { for (const row of document.querySelectorAll('#todayTasks > *')) row.kept = true; });
    await leave(page, 'today', 'timer');
    await page.evaluate(() => document.querySelector('.nav-btn[data-tab="today"]').click());
    assert.deepEqual(await panels(page), { laidOut: ['tab-today', 'tab-timer'], folded: ['tab-timer'] });
    assert.equal(await page.evaluate(() => [...document.querySelectorAll('#todayTasks > *')].every((row) => row.kept)), true);
    assert.equal(await page.locator('#todayTasks > *').first().isVisible(), true);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('without motion, is hidden just after the frame that shows the tab that opens', async () => {
    const page = await app.open({ storage: STORAGE });
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await leave(page, 'check', 'read');
    assert.deepEqual((await panels(page)).folded, ['tab-check']);
    await sendFrameNotices(page);
    await letTasksRun(page);
    assert.deepEqual(await panels(page), { laidOut: ['tab-read'], folded: [] });
    assert.deepEqual(page.errors, []);
    await page.emulateMedia({ reducedMotion: null });
    await page.context().close();
  });
});
