// A long routine on the today tab draws only the rows near the view. Rows
// whose text wraps are taller than the others: every row still follows the
// one above it, the rows on screen stay put as the drawn rows change, and a
// 🔔 far down adds the reminder of the row it sits on.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, readStorage, zonedTime } from '../lib/app.mjs';

const pad = (n) => String(n).padStart(2, '0');
const LONG_TEXT = '先把昨天没写完的数学练习册第三单元做完，再订正错题，最后把英语单词抄写两遍并默写一遍给家长检查';
// Every seventh row's text wraps; every fifth row is for days off only and
// is not shown on a Wednesday.
const ROUTINE = Array.from({ length: 300 }, (_, i) => ({
  time: `${pad(6 + (i % 16))}:${pad(i % 60)}`,
  content: i % 7 === 3 ? `${i} ${LONG_TEXT}` : `作息${i}`,
  emoji: '📖',
  type: ['学习', '运动', '娱乐', '休息'][i % 4],
  day: i % 5 === 4 ? '节假日' : '每天',
}));
const TODAY = ROUTINE.flatMap((row, i) => (row.day === '每天' ? [i] : []));
const STORAGE = {
  qingchuan_profile_v1: { name: '小雨', gender: '', birthday: '', stage: '', startDate: '2026-08-01' },
  qingchuan_schedule_v1: ROUTINE,
  qingchuan_alarms_v1: [],
};

async function openToday(app) {
  const page = await app.open({ time: '2026-09-09T10:00:00', storage: STORAGE });
  await page.clock.pauseAt(zonedTime('2026-09-09T10:00:30'));
  return page;
}

/** The drawn rows: the routine entry each shows, and its top and bottom in the view. */
const drawnRows = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('#todaySchedule > .slot')].map((row) => {
      const { top, bottom } = row.getBoundingClientRect();
      return { idx: Number(row.querySelector('.add-alarm-btn').dataset.idx), top, bottom };
    }),
  );

/** Scrolls the page by `by` px and waits until the drawn rows stay as they are. */
async function scrollBy(page, by) {
  await page.evaluate((y) => window.scrollBy(0, y), by);
  await page.waitForFunction(
    () => {
      const box = document.getElementById('todaySchedule');
      const now = `${scrollY} ${box.style.paddingTop} ${box.firstElementChild.textContent} ${box.childElementCount}`;
      const settled = window.lastDrawn === now;
      window.lastDrawn = now;
      return settled;
    },
    null,
    { polling: 50 },
  );
}

const GAP = 8;

/**
 * Scrolls by `by` px and checks the drawn rows: today's rows in order, each
 * right below the one before; the rows drawn before and after kept as they
 * are; a row that was in the middle of the view moved by exactly `by`
 * (unless the page's end stopped the scroll). Returns the drawn rows.
 */
async function scrollStep(page, by, what) {
  const before = await drawnRows(page);
  const middle = before.find((row) => row.bottom > 360);
  const scrolledBefore = await page.evaluate(() => {
    for (const slot of document.querySelectorAll('#todaySchedule > .slot')) slot.kept = true;
    return window.scrollY;
  });
  await scrollBy(page, by);
  const rows = await drawnRows(page);
  const fresh = await page.evaluate(() =>
    [...document.querySelectorAll('#todaySchedule > .slot')].filter((slot) => !slot.kept).map((slot) => Number(slot.querySelector('[data-idx]').dataset.idx)),
  );
  const stayed = new Set(before.map((row) => row.idx));
  assert.deepEqual(fresh.filter((idx) => stayed.has(idx)), [], `${what}: rows drawn before and after stay as they are`);
  const idx = rows.map((row) => row.idx);
  const at = TODAY.indexOf(idx[0]);
  assert.deepEqual(idx, TODAY.slice(at, at + idx.length), `${what}: the drawn rows are today's, in order`);
  for (let k = 1; k < rows.length; k++) {
    assert.ok(Math.abs(rows[k].top - rows[k - 1].bottom - GAP) < 1, `${what}: row ${idx[k]} at ${rows[k].top}, the one before ends at ${rows[k - 1].bottom}`);
  }
  const moved = middle && rows.find((row) => row.idx === middle.idx);
  const bottom = await page.evaluate(() => document.documentElement.scrollHeight - innerHeight);
  const scrolled = await page.evaluate(() => window.scrollY);
  if (moved && scrolled > 0 && scrolled < bottom) {
    assert.ok(Math.abs(moved.top - (middle.top - by)) < 1, `${what}: row ${middle.idx} went from ${middle.top} to ${moved.top}, scrolled ${scrolledBefore} → ${scrolled}`);
  }
  return rows;
}

describe('a long routine on the today tab', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  it("draws the rows near the view, each right below the one before, and the rows on screen stay put as the drawn ones change", async () => {
    const page = await openToday(app);
    // Without scroll anchoring, as in WebKitGTK: the rows on screen stay put by the page's own doing.
    await page.evaluate(() => document.styleSheets[0].insertRule('* { overflow-anchor: none !important; }', 0));
    assert.equal(await page.textContent('#todayProgressTag'), `${TODAY.length} 项`);
    const start = await drawnRows(page);
    assert.ok(start.length < 60, `${start.length} rows drawn`);
    assert.deepEqual(start.map((row) => row.idx), TODAY.slice(0, start.length));

    const seen = new Set(start.filter((row) => row.top < 720).map((row) => row.idx));
    // The page grows as the wrapping rows are seen: they stand in at a single line's height until then.
    const bottom = () => page.evaluate(() => document.documentElement.scrollHeight - innerHeight);
    for (let step = 0; (await page.evaluate(() => window.scrollY)) < (await bottom()); step++) {
      for (const row of await scrollStep(page, 500, `down, step ${step}`)) if (row.bottom > 0 && row.top < 720) seen.add(row.idx);
    }
    assert.ok(seen.has(TODAY.at(-1)), 'scrolled to the last row');
    assert.equal(seen.size, TODAY.length, 'every row was seen on the way down');
    // Each row seen stands in at its own height: the list is as tall as all of them.
    const { height, short, tall } = await page.evaluate(() => {
      const box = document.getElementById('todaySchedule');
      const heights = [...box.children].map((row) => row.getBoundingClientRect().height);
      return { height: box.getBoundingClientRect().height, short: Math.min(...heights), tall: Math.max(...heights) };
    });
    const wrapping = TODAY.filter((i) => i % 7 === 3).length;
    const whole = wrapping * tall + (TODAY.length - wrapping) * short + (TODAY.length - 1) * GAP;
    assert.ok(tall > short + 10 && Math.abs(height - whole) < 1, `the list is ${height} px tall, its rows ${whole}`);

    // Back at the top in one jump: the first row is where it was.
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.waitForFunction((first) => document.querySelector(`#todaySchedule > .slot [data-idx="${first}"]`), TODAY[0]);
    const again = await drawnRows(page);
    assert.ok(Math.abs(again[0].top - start[0].top) < 1, `the first row at ${again[0].top}, ${start[0].top} at the start`);

    // The tab opens again at its top, with its first rows.
    await scrollBy(page, 9000);
    await page.click('.nav-btn[data-tab="check"]');
    await page.click('.nav-btn[data-tab="today"]');
    const reopened = await drawnRows(page);
    assert.deepEqual(reopened.map((row) => row.idx), TODAY.slice(0, reopened.length));
    const viewHeight = await page.evaluate(() => innerHeight);
    assert.equal(await page.evaluate(() => document.getElementById('todaySchedule').style.paddingTop), '', 'nothing stands in above the first row');
    assert.ok(reopened.at(-1).bottom > viewHeight, `the drawn rows end at ${reopened.at(-1).bottom}, the view at ${viewHeight}`);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('keeps the rows on screen where they are when scrolling up from a jump far down, over rows never seen', async () => {
    const page = await openToday(app);
    await page.evaluate(() => document.styleSheets[0].insertRule('* { overflow-anchor: none !important; }', 0));
    await scrollBy(page, 12000);
    for (let step = 0; step < 12; step++) await scrollStep(page, -500, `up, step ${step}`);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('adds the reminder of a row far down with its 🔔, redrawing that row alone and keeping the view where it is', async () => {
    const page = await openToday(app);
    await scrollBy(page, 12000);
    const rows = await drawnRows(page);
    const target = rows.find((row) => row.top > 200);
    await page.evaluate(() => {
      for (const slot of document.querySelectorAll('#todaySchedule > .slot')) slot.kept = true;
    });
    const scrolled = await page.evaluate(() => window.scrollY);
    await page.click(`#todaySchedule .add-alarm-btn[data-idx="${target.idx}"]`);
    await page.waitForSelector(`#todaySchedule .add-alarm-btn.added[data-idx="${target.idx}"]`);

    const replaced = await page.evaluate(() =>
      [...document.querySelectorAll('#todaySchedule > .slot')].filter((slot) => !slot.kept).map((slot) => Number(slot.querySelector('[data-idx]').dataset.idx)),
    );
    assert.deepEqual(replaced, [target.idx]);
    assert.equal(await page.evaluate(() => window.scrollY), scrolled);
    const after = (await drawnRows(page)).find((row) => row.idx === target.idx);
    assert.ok(Math.abs(after.top - target.top) < 1);
    const alarms = (await readStorage(page)).qingchuan_alarms_v1;
    assert.deepEqual(alarms.map((alarm) => alarm.content), [ROUTINE[target.idx].content]);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});
