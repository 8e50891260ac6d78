// Long settings editors draw only the rows near the view: every row still sits
// at its place in the whole list, follows the scroll, and every entry is
// edited, deleted, moved and saved as when all rows were drawn.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, partsLaidOut, readStorage, zonedTime } from '../lib/app.mjs';

const pad = (n) => String(n).padStart(2, '0');
const ROUTINE = Array.from({ length: 300 }, (_, i) => ({
  time: `${pad(6 + (i % 16))}:00-${pad(6 + (i % 16))}:30`,
  content: `作息${i}`,
  emoji: '📖',
  type: ['学习', '运动', '娱乐', '休息'][i % 4],
  day: '每天',
}));
// Shown sorted by time, which runs against the stored order.
const ALARMS = Array.from({ length: 120 }, (_, i) => ({ time: `${pad(23 - (i % 24))}:${pad(i % 60)}`, content: `提醒${i}`, enabled: true, repeat: 'daily' }));
const MILESTONES = Array.from({ length: 80 }, (_, i) => ({ date: '2026-09-01', name: `目标${i}` }));
const STORAGE = {
  qingchuan_profile_v1: { name: '小雨', gender: '', birthday: '', stage: '', startDate: '2026-08-01' },
  qingchuan_schedule_v1: ROUTINE,
  qingchuan_alarms_v1: ALARMS,
  qingchuan_shortterm_v1: MILESTONES,
};

async function openSettings(app, options = {}) {
  const page = await app.open({ time: '2026-08-05T10:00:00', storage: STORAGE, ...options });
  await page.clock.pauseAt(zonedTime('2026-08-05T10:00:30'));
  await page.click('.nav-btn[data-tab="settings"]');
  return page;
}

const drawnIndexes = (page, list) =>
  page.locator(`#${list} > .set-row`).evaluateAll((rows) => rows.map((row) => Number(row.querySelector('[data-idx]').dataset.idx)));

/** Scrolls the document so that the row at `position` of the list (showing
 *  entry `index`) would sit in the middle of the view, and waits for it. */
async function scrollToRow(page, list, position, index = position) {
  await page.evaluate(
    ([id, at]) => {
      const box = document.getElementById(id);
      const first = box.querySelector('.set-row');
      const pitch = first.getBoundingClientRect().height + parseFloat(getComputedStyle(box).rowGap);
      const top = box.getBoundingClientRect().top + window.scrollY;
      window.scrollTo(0, top + at * pitch - window.innerHeight / 2);
    },
    [list, position],
  );
  await page.waitForFunction(([id, i]) => document.querySelector(`#${id} > .set-row [data-idx="${i}"]`), [list, index]);
}

describe('long settings editors', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  it('draw the rows near the view at their places in the whole list, follow the scroll, and open again at the top', async () => {
    const page = await openSettings(app);
    const first = await drawnIndexes(page, 'setSchedule');
    assert.equal(first[0], 0);
    assert.ok(first.length < 60, `${first.length} routine rows drawn`);
    assert.deepEqual(first, [...first.keys()]);

    // Where the drawn rows lie in the list, and how tall it is.
    const geometry = () =>
      page.evaluate(() => {
        const box = document.getElementById('setSchedule');
        const rows = [...box.querySelectorAll(':scope > .sched-row')];
        const pitch = rows[1].getBoundingClientRect().top - rows[0].getBoundingClientRect().top;
        const top = box.getBoundingClientRect().top;
        return { pitch, height: box.getBoundingClientRect().height, rows: rows.map((row) => [Number(row.dataset.idx), row.getBoundingClientRect().top - top]) };
      });
    // What lies between the routine's last row and the next list.
    const gapBelow = () =>
      page.evaluate(() => document.getElementById('setTasks').getBoundingClientRect().top - document.getElementById('setSchedule').getBoundingClientRect().bottom);
    const gapAtStart = await gapBelow();
    const start = await geometry();
    assert.ok(Math.abs(start.height - (300 * start.pitch - 8)) < 2, `the list is as tall as 300 rows: ${start.height}`);

    await scrollToRow(page, 'setSchedule', 200);
    const deep = await geometry();
    const drawn = deep.rows.map(([i]) => i);
    assert.ok(drawn.length < 80 && drawn.includes(200), `${drawn[0]}…${drawn.at(-1)}`);
    assert.deepEqual(drawn, drawn.map((_, k) => drawn[0] + k), 'the drawn rows run on without a gap');
    for (const [i, top] of deep.rows) assert.ok(Math.abs(top - i * start.pitch) < 1, `row ${i} at ${top}, not ${i * start.pitch}`);
    assert.equal(await page.locator('#setSchedule [data-idx="200"].s-content').inputValue(), '作息200');
    assert.ok(Math.abs(deep.height - start.height) < 1);

    // A narrower window makes the rows taller: they stay at their places, and
    // the view stays among the rows it showed.
    await page.setViewportSize({ width: 390, height: 720 });
    await page.waitForFunction(() => parseFloat(document.getElementById('setSchedule').style.paddingTop) > 200 * 100);
    const narrow = await geometry();
    for (const [i, top] of narrow.rows) assert.ok(Math.abs(top - i * narrow.pitch) < 1, `row ${i} at ${top}, not ${i * narrow.pitch}`);
    const shown = await page.evaluate(() =>
      [...document.querySelectorAll('#setSchedule > .sched-row')]
        .filter((row) => row.getBoundingClientRect().bottom > 0 && row.getBoundingClientRect().top < innerHeight)
        .map((row) => Number(row.dataset.idx)),
    );
    assert.ok(shown.length > 0 && shown[0] > 170 && shown.at(-1) < 230, `rows ${shown[0]}…${shown.at(-1)} in view`);
    await page.setViewportSize({ width: 1024, height: 720 });

    // The alarms are shown by time: each drawn stretch is a stretch of that order.
    const order = ALARMS.map((alarm, i) => [alarm.time, i])
      .sort(([a, i], [b, j]) => (a < b ? -1 : a > b ? 1 : i - j))
      .map(([, i]) => i);
    for (const position of [10, 60, 110]) {
      await scrollToRow(page, 'setAlarms', position, order[position]);
      const shown = await drawnIndexes(page, 'setAlarms');
      const at = order.indexOf(shown[0]);
      assert.deepEqual(shown, order.slice(at, at + shown.length));
      assert.ok(shown.length < 60);
    }
    const gap = await gapBelow();
    assert.ok(Math.abs(gap - gapAtStart) < 0.5, `the routine scrolled out of reach keeps its margin: ${gap} ≠ ${gapAtStart}`);
    const far = await page.evaluate(() => document.getElementById('setSchedule').getBoundingClientRect().height);
    assert.ok(Math.abs(far - start.height) < 1, `the routine scrolled out of reach keeps its height: ${far} ≠ ${start.height}`);

    // Open again, at the top: the routine's first rows down past the view, and
    // a list far down the page, where it was last seen, its first row alone.
    await page.click('.nav-btn[data-tab="today"]');
    await page.click('.nav-btn[data-tab="settings"]');
    const reopened = await drawnIndexes(page, 'setSchedule');
    assert.deepEqual(reopened, [...reopened.keys()]);
    const { above, end } = await page.evaluate(() => {
      const box = document.getElementById('setSchedule');
      return { above: box.style.paddingTop, end: box.lastElementChild.getBoundingClientRect().bottom };
    });
    assert.equal(above, '', 'nothing stands in above the first row');
    assert.ok(end > 720, `the drawn rows end at ${end}`);
    assert.deepEqual(await drawnIndexes(page, 'setAlarms'), [order[0]]);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('drawn ahead while the page is idle, open the first time with a list far down holding its first row alone', async () => {
    const page = await app.open({ time: '2026-08-05T10:00:00', storage: STORAGE });
    await page.clock.pauseAt(zonedTime('2026-08-05T10:00:30'));
    await page.clock.runFor(2000);
    await page.waitForFunction(() => document.querySelectorAll('#setAlarms > .set-row').length > 1);
    await page.click('.nav-btn[data-tab="settings"]');
    const routine = await drawnIndexes(page, 'setSchedule');
    assert.deepEqual(routine, [...routine.keys()]);
    const end = await page.evaluate(() => document.getElementById('setSchedule').lastElementChild.getBoundingClientRect().bottom);
    assert.ok(end > 720, `the drawn rows end at ${end}`);
    assert.equal((await drawnIndexes(page, 'setAlarms')).length, 1);
    assert.equal((await drawnIndexes(page, 'setMilestones')).length, 1);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('in a card that waits below the view at an opening, follow a scroll made meanwhile once the card is laid out', async () => {
    const page = await openSettings(app);
    const measure = () => page.evaluate(() => {
      const box = document.getElementById('setAlarms');
      const rows = [...box.querySelectorAll(':scope > .set-row')];
      const inView = rows.filter((row) => row.getBoundingClientRect().bottom > 0 && row.getBoundingClientRect().top < innerHeight);
      const pitch = rows.length > 1 ? rows[1].getBoundingClientRect().top - rows[0].getBoundingClientRect().top : 0;
      return { height: box.getBoundingClientRect().height, pitch, inView: inView.length, top: box.getBoundingClientRect().top + scrollY };
    });
    // The first visit teaches the cards where they lie, and the reminders' rows their height.
    await partsLaidOut(page);
    await page.evaluate(() => document.getElementById('setAlarms').scrollIntoView());
    await page.waitForFunction(() => document.querySelectorAll('#setAlarms > .set-row').length > 3);
    const first = await measure();
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.click('.nav-btn[data-tab="today"]');
    // The next opening leaves the cards below the view for later; the page is scrolled meanwhile.
    const waited = await page.evaluate((top) => {
      document.querySelector('.nav-btn[data-tab="settings"]').click();
      const waiting = document.getElementById('setAlarms').closest('.drawn-later') !== null;
      window.scrollTo(0, top);
      return waiting;
    }, first.top + 60 * first.pitch - 360);
    assert.equal(waited, true, 'the reminders\' card waited');
    // The clock is held: the tab's own frame callbacks wait, the card does not.
    await partsLaidOut(page);
    const after = await measure();
    assert.ok(Math.abs(after.height - first.height) < 1, `the list is as tall as before: ${after.height} ≠ ${first.height}`);
    assert.ok(Math.abs(after.pitch - first.pitch) < 1);
    assert.ok(after.inView > 3, `${after.inView} rows in view`);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('make the page as tall as all their rows before the first frame, on a narrow window too', async () => {
    const page = await openSettings(app, { viewport: { width: 390, height: 800 } });
    await page.clock.runFor(20);
    const { height, pitch } = await page.evaluate(() => {
      const box = document.getElementById('setSchedule');
      const [a, b] = box.querySelectorAll(':scope > .sched-row');
      return { height: box.getBoundingClientRect().height, pitch: b.getBoundingClientRect().top - a.getBoundingClientRect().top };
    });
    assert.ok(pitch > 100, `routine rows wrap onto three lines: ${pitch}`);
    assert.ok(Math.abs(height - (300 * pitch - 8)) < 2, `${height} for 300 rows of ${pitch}`);
    await page.context().close();
  });

  it('keep typing in a row scrolled out of view, and saving stores every entry', async () => {
    const page = await openSettings(app);
    await page.fill('#setSchedule .s-content[data-idx="2"]', '起床洗漱');
    await scrollToRow(page, 'setMilestones', 70);
    await page.fill('#setMilestones [data-mfield="name"][data-idx="70"]', '读完一本书');
    assert.equal(await page.locator('#setSchedule [data-idx="2"]').count(), 0, 'the first rows are no longer drawn');

    await page.evaluate(() => window.scrollTo(0, 0));
    await page.waitForFunction(() => !document.querySelector('#setMilestones [data-idx="70"]'));
    assert.equal(await page.evaluate(() => document.activeElement === document.body), true, 'the field let go of the focus as its row went');
    assert.equal(await page.locator('#setSchedule .s-content[data-idx="2"]').inputValue(), '起床洗漱');

    await page.click('#saveSettings');
    const stored = await readStorage(page);
    const routine = structuredClone(ROUTINE);
    routine[2].content = '起床洗漱';
    assert.deepEqual(stored.qingchuan_schedule_v1, routine);
    assert.deepEqual(stored.qingchuan_alarms_v1, ALARMS);
    const milestones = structuredClone(MILESTONES);
    milestones[70].name = '读完一本书';
    assert.deepEqual(stored.qingchuan_shortterm_v1, milestones);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('delete, move by key and drag the entries their rows show far down the list', async () => {
    const page = await openSettings(app);
    await scrollToRow(page, 'setSchedule', 250);
    await page.click('#setSchedule .sched-row[data-idx="250"] .del');
    await page.waitForFunction(() => document.querySelector('#setSchedule .s-content[data-idx="250"]')?.value === '作息251');

    await scrollToRow(page, 'setSchedule', 200);
    await page.locator('#setSchedule .sched-row[data-idx="200"] .drag').focus();
    await page.keyboard.press('ArrowDown');
    assert.ok(await page.locator('#setSchedule .sched-row[data-idx="201"] .drag').evaluate((el) => el === document.activeElement));

    // Row 210 goes below the lower half of row 212.
    await scrollToRow(page, 'setSchedule', 211);
    const rect = (i, part) => page.locator(`#setSchedule .sched-row[data-idx="${i}"] ${part}`).evaluate((el) => el.getBoundingClientRect().toJSON());
    const handle = await rect(210, '.drag');
    const target = await rect(212, '');
    await page.mouse.move(handle.left + handle.width / 2, handle.top + handle.height / 2);
    await page.mouse.down();
    await page.mouse.move(handle.left + handle.width / 2, target.top + target.height * 0.75, { steps: 12 });
    await page.mouse.up();

    await page.click('#saveSettings');
    const expected = ROUTINE.filter((_, i) => i !== 250);
    [expected[200], expected[201]] = [expected[201], expected[200]];
    expected.splice(212, 0, ...expected.splice(210, 1));
    assert.deepEqual((await readStorage(page)).qingchuan_schedule_v1.map((row) => row.content), expected.map((row) => row.content));
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});
