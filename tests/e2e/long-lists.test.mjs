// Long lists on the today, check and read tabs draw only the rows near the view.
// Rows whose text wraps are taller than the others: every row still follows
// the one above it, the rows on screen stay put as the drawn rows change, and
// a button far down acts on the row it sits on.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, readStorage, zonedTime } from '../lib/app.mjs';

const pad = (n) => String(n).padStart(2, '0');
const LONG_TEXT = '先把昨天没写完的数学练习册第三单元做完，再订正错题，最后把英语单词抄写两遍并默写一遍给家长检查';
// Every seventh row's text wraps; every fifth routine row is for days off
// only and is not shown on a Wednesday.
const ROUTINE = Array.from({ length: 300 }, (_, i) => ({
  time: `${pad(6 + (i % 16))}:${pad(i % 60)}`,
  content: i % 7 === 3 ? `${i} ${LONG_TEXT}` : `作息${i}`,
  emoji: '📖',
  type: ['学习', '运动', '娱乐', '休息'][i % 4],
  day: i % 5 === 4 ? '节假日' : '每天',
}));
const TODAY = ROUTINE.flatMap((row, i) => (row.day === '每天' ? [i] : []));
// One a day from the first of September: listed in this order.
const MILESTONES = Array.from({ length: 200 }, (_, i) => ({
  date: new Date(Date.UTC(2026, 8, 1 + i)).toISOString().slice(0, 10),
  name: i % 7 === 3 ? `${i} ${LONG_TEXT}` : `目标${i}`,
}));
// Reminders through the whole day, saved out of order: listed by their time.
const ALARMS = Array.from({ length: 200 }, (_, i) => ({
  time: `${pad((i * 7) % 24)}:${pad((i * 13) % 60)}`,
  content: i % 7 === 3 ? `${i} ${LONG_TEXT}` : `提醒${i}`,
  enabled: true,
  repeat: 'daily',
}));
const REMINDERS_IN_ORDER = ALARMS.map((alarm, i) => ({ time: alarm.time, i }))
  .sort((a, b) => (a.time < b.time ? -1 : a.time > b.time ? 1 : a.i - b.i))
  .map(({ i }) => i);
// Books in progress, in the order of the plans.
const BOOKS = Array.from({ length: 120 }, (_, i) => ({
  id: `book${i}`,
  name: i % 7 === 3 ? `${i} ${LONG_TEXT}` : `书${i}`,
  mode: 'pages',
  daily: 10,
  total: 300,
  startDate: '2026-08-01',
}));
const STORAGE = {
  qingchuan_profile_v1: { name: '小雨', gender: '', birthday: '', stage: '', startDate: '2026-08-01' },
  qingchuan_schedule_v1: ROUTINE,
  qingchuan_alarms_v1: [],
  qingchuan_shortterm_v1: MILESTONES,
};

/**
 * The lists: where each is, the number in each row's text that tells which
 * entry it shows, in the order they are listed (a row without one, the
 * reminders' countdown line, is known by its class), and the gap between rows.
 */
const LISTS = {
  routine: { tab: 'today', box: '#todaySchedule', key: '.txt', order: TODAY, gap: 8 },
  milestones: { tab: 'check', box: '#milestoneCheckList', key: '.m-name', order: MILESTONES.map((_, i) => i), gap: 8 },
  reminders: {
    tab: 'today', box: '#todayAlarms', key: '.a-content', order: [...REMINDERS_IN_ORDER, 'alarm-next'], gap: 6,
    storage: { ...STORAGE, qingchuan_schedule_v1: [], qingchuan_alarms_v1: ALARMS },
  },
  books: {
    tab: 'read', box: '#readingNow', key: '.rn-name', order: BOOKS.map((_, i) => i), gap: 10,
    storage: { ...STORAGE, qingchuan_readingplans_v1: BOOKS },
  },
};

/** Opens the list's tab, with scroll anchoring off as in WebKitGTK: rows on
 *  screen stay put by the page's own doing. */
async function openList(app, list) {
  const page = await app.open({ time: '2026-09-09T10:00:00', storage: list.storage ?? STORAGE });
  await page.clock.pauseAt(zonedTime('2026-09-09T10:00:30'));
  await page.evaluate(() => {
    document.styleSheets[0].insertRule('* { overflow-anchor: none !important; }', 0);
    // Where the page was scrolled to when its last scroll event began and when
    // the list had followed it (the list's listener comes between these two),
    // and the view's width when the list had followed its last resize.
    window.followed = { from: scrollY, to: scrollY, width: innerWidth };
    window.addEventListener('scroll', () => (window.followed.from = scrollY), { capture: true, passive: true });
    window.addEventListener('scroll', () => (window.followed.to = scrollY), { passive: true });
    window.addEventListener('resize', () => (window.followed.width = innerWidth));
  });
  if (list.tab !== 'today') await page.click(`.nav-btn[data-tab="${list.tab}"]`);
  // The frame in which the rows in view are measured, and the tab's fade-in done.
  await page.clock.runFor(20);
  await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== 'running'));
  return page;
}

/** The drawn rows: the entry each shows, and its top and bottom in the view. */
const drawnRows = (page, list) =>
  page.evaluate(
    ({ box, key }) =>
      [...document.querySelector(box).children].map((row) => {
        const { top, bottom } = row.getBoundingClientRect();
        const entry = row.querySelector(key);
        return { key: entry ? Number(entry.textContent.match(/\d+/)[0]) : row.className, top, bottom };
      }),
    list,
  );

/**
 * Scrolls the page by `by` px and waits until the list has followed the last
 * scroll and resize (the browser tells of them in its next frame, late on a
 * busy machine, and a list that keeps its rows on screen in place scrolls once
 * more) and its drawn rows stay as they are.
 */
async function scrollBy(page, list, by) {
  await page.evaluate((y) => window.scrollBy(0, y), by);
  await page.waitForFunction(
    (selector) => {
      const box = document.querySelector(selector);
      const now = `${scrollY} ${box.style.paddingTop} ${box.firstElementChild.textContent} ${box.childElementCount}`;
      const { from, to, width } = window.followed;
      const settled = from === scrollY && to === scrollY && width === innerWidth && window.lastDrawn === now;
      window.lastDrawn = now;
      return settled;
    },
    list.box,
    { polling: 30 },
  );
}

/**
 * Scrolls by `by` px and checks the list's drawn rows: its entries in order,
 * each row right below the one before; the rows drawn before and after kept
 * as they are; a row that was in the middle of the view moved by exactly
 * `by` (unless an end of the page stopped the scroll). With `exact`, the
 * page also scrolled by exactly `by`: every row drawn anew stood in at its
 * own height, so the rows on screen needed no help to stay put. Returns the
 * drawn rows.
 */
async function scrollStep(page, list, by, what, { exact = false } = {}) {
  const before = await drawnRows(page, list);
  const middle = before.find((row) => row.bottom > 360);
  const scrolledBefore = await page.evaluate((box) => {
    for (const row of document.querySelector(box).children) row.kept = true;
    return window.scrollY;
  }, list.box);
  await scrollBy(page, list, by);
  const rows = await drawnRows(page, list);
  const kept = await page.evaluate((box) => [...document.querySelector(box).children].map((row) => row.kept === true), list.box);
  const stayed = new Set(before.map((row) => row.key));
  assert.deepEqual(rows.filter((row, k) => stayed.has(row.key) && !kept[k]), [], `${what}: rows drawn before and after stay as they are`);
  const keys = rows.map((row) => row.key);
  const at = list.order.indexOf(keys[0]);
  assert.deepEqual(keys, list.order.slice(at, at + keys.length), `${what}: the drawn rows are the list's, in order`);
  for (let k = 1; k < rows.length; k++) {
    assert.ok(Math.abs(rows[k].top - rows[k - 1].bottom - list.gap) < 1, `${what}: row ${keys[k]} at ${rows[k].top}, the one before ends at ${rows[k - 1].bottom}`);
  }
  const moved = middle && rows.find((row) => row.key === middle.key);
  const bottom = await page.evaluate(() => document.documentElement.scrollHeight - innerHeight);
  const scrolled = await page.evaluate(() => window.scrollY);
  if (moved && scrolled > 0 && scrolled < bottom) {
    assert.ok(Math.abs(moved.top - (middle.top - by)) < 1, `${what}: row ${middle.key} went from ${middle.top} to ${moved.top}, scrolled ${scrolledBefore} → ${scrolled}`);
    if (exact) assert.ok(Math.abs(scrolled - scrolledBefore - by) < 1, `${what}: scrolled ${scrolledBefore} → ${scrolled}`);
  }
  return rows;
}

/** Scrolls in one jump to where the list's row at `fraction` of its height is in the middle of the view. */
async function jumpInto(page, list, fraction) {
  await page.evaluate(
    ([box, part]) => {
      const { top, height } = document.querySelector(box).getBoundingClientRect();
      window.scrollTo(0, window.scrollY + top + part * height - innerHeight / 2);
    },
    [list.box, fraction],
  );
  await scrollBy(page, list, 0);
}

/** The entries of the rows a fresh write replaced since `markKept`. */
const markKept = (page, list) =>
  page.evaluate((box) => {
    for (const row of document.querySelector(box).children) row.kept = true;
  }, list.box);
const replacedRows = async (page, list) => {
  const kept = await page.evaluate((box) => [...document.querySelector(box).children].map((row) => row.kept === true), list.box);
  return (await drawnRows(page, list)).filter((_, k) => !kept[k]).map((row) => row.key);
};

/**
 * Jumps far down the list and runs `act` on the row a little below the view's
 * top (given its entry), which takes that row out of its place; checks that
 * the rows that stay are kept, the page does not scroll, and the next row
 * moves up into the row's place. Returns the row's entry.
 */
async function rowLeavesItsPlace(page, list, act) {
  await jumpInto(page, list, 0.75);
  const before = await drawnRows(page, list);
  const at = before.findIndex((row) => row.top > 200);
  const [target, next] = before.slice(at, at + 2);
  await markKept(page, list);
  const scrolled = await page.evaluate(() => window.scrollY);
  await act(target.key);

  const drawnBefore = new Set(before.map((row) => row.key));
  assert.deepEqual((await replacedRows(page, list)).filter((key) => drawnBefore.has(key)), [], 'the rows that stay are kept');
  assert.equal(await page.evaluate(() => window.scrollY), scrolled);
  const moved = (await drawnRows(page, list)).find((row) => row.key === next.key);
  assert.ok(Math.abs(moved.top - target.top) < 1, `the next row at ${moved.top}, row ${target.key} was at ${target.top}`);
  return target.key;
}

describe('long lists on the today, check and read tabs', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  for (const [name, list] of Object.entries(LISTS)) {
    it(`the ${name}: draws the rows near the view, each right below the one before, and the rows on screen stay put as the drawn ones change`, async () => {
      const page = await openList(app, list);
      const viewHeight = await page.evaluate(() => innerHeight);
      const start = await drawnRows(page, list);
      assert.ok(start.length < 60, `${start.length} rows drawn`);
      assert.deepEqual(start.map((row) => row.key), list.order.slice(0, start.length));

      const seen = new Set(start.filter((row) => row.top < viewHeight).map((row) => row.key));
      // The page grows as the wrapping rows are seen: they stand in at a single line's height until then.
      const bottom = () => page.evaluate(() => document.documentElement.scrollHeight - innerHeight);
      for (let step = 0; (await page.evaluate(() => window.scrollY)) < (await bottom()); step++) {
        for (const row of await scrollStep(page, list, 700, `down, step ${step}`)) if (row.bottom > 0 && row.top < viewHeight) seen.add(row.key);
      }
      assert.equal(seen.size, list.order.length, 'every row was seen on the way down');
      // Each row seen stands in at its own height: back up, the rows drawn
      // above the view take exactly the room that stood in for them.
      for (let step = 0; step < 8; step++) await scrollStep(page, list, -500, `back up, step ${step}`, { exact: true });

      // Back at the top in one jump: the first row is where it was.
      await page.evaluate(() => window.scrollTo(0, 0));
      await scrollBy(page, list, 0);
      const again = await drawnRows(page, list);
      assert.equal(again[0].key, list.order[0]);
      assert.ok(Math.abs(again[0].top - start[0].top) < 1, `the first row at ${again[0].top}, ${start[0].top} at the start`);

      // The tab opens again at its top, with its first rows.
      await jumpInto(page, list, 0.7);
      await page.click('.nav-btn[data-tab="timer"]');
      await page.click(`.nav-btn[data-tab="${list.tab}"]`);
      const reopened = await drawnRows(page, list);
      assert.deepEqual(reopened.map((row) => row.key), list.order.slice(0, reopened.length));
      assert.equal(await page.evaluate((box) => document.querySelector(box).style.paddingTop, list.box), '', 'nothing stands in above the first row');
      assert.ok(reopened.at(-1).bottom > viewHeight, `the drawn rows end at ${reopened.at(-1).bottom}, the view at ${viewHeight}`);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });

    it(`the ${name}: keeps the rows on screen where they are when scrolling up from a jump far down, over rows never seen`, async () => {
      const page = await openList(app, list);
      await jumpInto(page, list, 0.75);
      for (let step = 0; step < 12; step++) await scrollStep(page, list, -500, `up, step ${step}`);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }

  it('the routine: after the window changes its width, rows not seen stand in at the height most rows have, not at that of a wrapping first drawn row', async () => {
    const list = LISTS.routine;
    const page = await openList(app, list);
    const firstDrawn = async () => (await drawnRows(page, list))[0].key;
    // Jumps of a little more than half a view draw a new range each time, until one begins with a wrapping row.
    for (let jump = 0; (await firstDrawn()) % 7 !== 3; jump++) {
      assert.ok(jump < 20, 'a range that begins with a wrapping row');
      await scrollBy(page, list, 420);
    }
    await page.setViewportSize({ width: 900, height: 720 });
    await scrollBy(page, list, 0);
    const { below, heights } = await page.evaluate((box) => {
      const rows = [...document.querySelector(box).children];
      return { below: parseFloat(document.querySelector(box).style.paddingBottom), heights: rows.map((row) => row.getBoundingClientRect().height) };
    }, list.box);
    const rows = await drawnRows(page, list);
    const notDrawnBelow = list.order.length - 1 - list.order.indexOf(rows.at(-1).key);
    const usual = Math.min(...heights) + list.gap;
    assert.ok(Math.abs(below / notDrawnBelow - usual) < 0.5, `${below} px for ${notDrawnBelow} rows below, ${usual} px a row`);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('the routine: a 🔔 far down adds the reminder of its row, redrawing that row alone and keeping the view where it is', async () => {
    const list = LISTS.routine;
    const page = await openList(app, list);
    assert.equal(await page.textContent('#todayProgressTag'), `${TODAY.length} 项`);
    await jumpInto(page, list, 0.75);
    const target = (await drawnRows(page, list)).find((row) => row.top > 200);
    await markKept(page, list);
    const scrolled = await page.evaluate(() => window.scrollY);
    await page.click(`#todaySchedule .add-alarm-btn[data-idx="${target.key}"]`);
    await page.waitForSelector(`#todaySchedule .add-alarm-btn.added[data-idx="${target.key}"]`);

    assert.deepEqual(await replacedRows(page, list), [target.key]);
    assert.equal(await page.evaluate(() => window.scrollY), scrolled);
    const after = (await drawnRows(page, list)).find((row) => row.key === target.key);
    assert.ok(Math.abs(after.top - target.top) < 1);
    const alarms = (await readStorage(page)).qingchuan_alarms_v1;
    assert.deepEqual(alarms.map((alarm) => alarm.content), [ROUTINE[target.key].content]);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('the milestones: 标记达成 far down marks its row, which moves to the end among the achieved, and the rows below move up into its place', async () => {
    const list = LISTS.milestones;
    const page = await openList(app, list);
    const target = await rowLeavesItsPlace(page, list, async (key) => {
      const milestone = MILESTONES[key];
      await page.click(`#milestoneCheckList [data-milestone="${milestone.date}||${milestone.name}"]`);
      await page.waitForFunction((name) => ![...document.querySelectorAll('#milestoneCheckList .m-name')].some((el) => el.textContent === name), milestone.name);
    });
    const milestone = MILESTONES[target];
    assert.deepEqual((await readStorage(page)).qingchuan_milestone_v1, { [`${milestone.date}||${milestone.name}`]: true });
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('the books: 标读完 far down finishes its book, which leaves the list, and the rows below move up into its place', async () => {
    const list = LISTS.books;
    const page = await openList(app, list);
    const target = await rowLeavesItsPlace(page, list, async (key) => {
      await page.click(`#readingNow [data-markdone="book${key}"]`);
      await page.waitForSelector(`#readingNow [data-markdone="book${key}"]`, { state: 'detached' });
    });
    assert.equal(await page.textContent('#doneCountTag'), '1 本');
    const finished = (await readStorage(page)).qingchuan_readingplans_v1.filter((plan) => plan.finishDate);
    assert.deepEqual(finished.map((plan) => plan.id), [`book${target}`]);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});
