// The settings editor's floating pickers (where they open, what closes them,
// what they write into the draft) and reordering routine rows by dragging.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, partsLaidOut, readStorage, answerDialogs, zonedTime } from '../lib/app.mjs';

const PROFILE = { name: '小雨', gender: '', birthday: '', stage: '', startDate: '2026-08-01' };

async function openSettings(app, options = {}) {
  const page = await app.open({ time: '2026-08-05T10:00:00', ...options, storage: { qingchuan_profile_v1: PROFILE, ...options.storage } });
  // Held still, so pending closes happen only when a test moves the clock.
  await page.clock.pauseAt(zonedTime('2026-08-05T10:00:30'));
  await page.click('.nav-btn[data-tab="settings"]');
  await partsLaidOut(page);
  return page;
}

const box = (locator) => locator.evaluate((el) => el.getBoundingClientRect().toJSON());
const viewportSize = (page) => page.evaluate(() => ({ width: document.documentElement.clientWidth, height: document.documentElement.clientHeight }));
const contents = (page) => page.locator('#setSchedule .s-content').evaluateAll((els) => els.map((el) => el.value));
// Within three pixels: the rows' final layout may still round a button's place
// by a pixel or so after the picker has been placed.
const near = (actual, expected, what) => assert.ok(Math.abs(actual - expected) < 3, `${what}: ${actual} ≠ ${expected}`);

/** Scrolls the element `locator` finds to `block` of the view. */
const scrollToBlock = (locator, block) => locator.evaluate((el, where) => el.scrollIntoView({ block: where }), block);

// Scrolls the button to `block` and moves the pointer straight onto its
// centre: Playwright's own hover scrolls where it chooses and retries, and
// the picker opens where the button is when the pointer arrives.
async function hoverAt(page, locator, block) {
  await scrollToBlock(locator, block);
  const b = await box(locator);
  await page.mouse.move(b.left + b.width / 2, b.top + b.height / 2);
}

const SAMPLE_FIRST = ['起床、洗漱、早餐', '晨读（古诗/课文20分钟）', '暑假作业/口算/练字', '休息、吃水果'];

describe('icon picker', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  it('opens below the hovered button, stays open over itself and closes 200 ms after the pointer leaves both', async () => {
    const page = await openSettings(app);
    const button = page.locator('#setSchedule .sched-row >> nth=1 >> .icon-pick');
    const picker = page.locator('#iconFloat');
    await hoverAt(page, button, 'center');
    assert.ok(await picker.isVisible());
    const [b, p] = [await box(button), await box(picker)];
    near(p.top, b.bottom + 6, 'top');
    near(p.left, b.left, 'left');
    assert.equal(p.width, 280);
    assert.equal(await picker.locator('.icon-opt').count(), 40);
    assert.equal(await picker.locator('.icon-float-title').textContent(), '选择图标');

    await picker.locator('.icon-float-title').hover();
    await page.clock.runFor(1000);
    assert.ok(await picker.isVisible());

    await page.mouse.move(600, 5);
    await page.clock.runFor(199);
    assert.ok(await picker.isVisible());
    await page.clock.runFor(1);
    assert.ok(!(await picker.isVisible()));
    await page.context().close();
  });

  it('closes on a click of its own button, opens on the next, and writes the chosen icon into the row', async () => {
    const page = await openSettings(app);
    const button = page.locator('#setSchedule .sched-row >> nth=0 >> .icon-pick');
    const picker = page.locator('#iconFloat');
    await button.click();
    assert.ok(!(await picker.isVisible()));
    await button.click();
    assert.ok(await picker.isVisible());

    await picker.locator('.icon-opt[data-emoji="\u{1F468}\u200D\u{1F469}\u200D\u{1F467}"]').click();
    assert.ok(!(await picker.isVisible()));
    assert.equal(await button.textContent(), '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}');
    await page.click('#saveSettings');
    assert.equal((await readStorage(page)).qingchuan_schedule_v1[0].emoji, '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}');
    await page.context().close();
  });

  it('opens on a tap, which sends a touch pointer-over before its click, and stays open when the finger lifts', async () => {
    const page = await openSettings(app);
    const picker = page.locator('#iconFloat');
    await page.locator('#setSchedule .sched-row >> nth=0 >> .icon-pick').evaluate((button) => {
      const touch = { bubbles: true, pointerType: 'touch', isPrimary: true };
      button.dispatchEvent(new PointerEvent('pointerover', touch));
      button.click();
      button.dispatchEvent(new PointerEvent('pointerout', touch));
    });
    await page.clock.runFor(1000);
    assert.ok(await picker.isVisible());
    await picker.evaluate((el) => el.dispatchEvent(new PointerEvent('pointerleave', { pointerType: 'touch' })));
    await page.clock.runFor(1000);
    assert.ok(await picker.isVisible());
    await page.context().close();
  });

  it('opens above a button near the bottom of the window', async () => {
    const page = await openSettings(app);
    const button = page.locator('#setSchedule .sched-row >> nth=9 >> .icon-pick');
    await hoverAt(page, button, 'end');
    const { height } = await viewportSize(page);
    const { bottom } = await box(button);
    assert.ok(bottom > height - 60 && bottom <= height + 1, 'the button sits at the bottom of the window');
    const [b, p] = [await box(button), await box(page.locator('#iconFloat'))];
    near(p.top, b.top - p.height - 6, 'top');
    await page.context().close();
  });
});

describe('day-type and repeat pickers', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  it('marks the current day type, writes the chosen one, and closes on a click elsewhere but not when the pointer leaves the button', async () => {
    const page = await openSettings(app);
    const button = page.locator('#setSchedule .sched-row >> nth=2 >> .day-pick-btn');
    const picker = page.locator('#dayFloat');
    assert.equal(await button.getAttribute('title'), '每天');
    await button.hover();
    assert.deepEqual(await picker.locator('.day-opt.sel').evaluateAll((els) => els.map((el) => el.dataset.day)), ['每天']);

    await page.mouse.move(600, 5);
    await page.clock.runFor(1000);
    assert.ok(await picker.isVisible());
    await page.click('h3[data-tour-title="作息"]');
    assert.ok(!(await picker.isVisible()));

    await button.hover();
    await picker.locator('.day-opt[data-day="工作日"]').click();
    assert.ok(!(await picker.isVisible()));
    const after = page.locator('#setSchedule .sched-row >> nth=2 >> .day-pick-btn');
    assert.equal(await after.textContent(), '💼');
    assert.equal(await after.getAttribute('title'), '工作日');
    await page.click('#saveSettings');
    assert.equal((await readStorage(page)).qingchuan_schedule_v1[2].day, '工作日');
    await page.context().close();
  });

  it('keeps the repeat picker 8 px inside the right edge and closes it 200 ms after the pointer leaves it', async () => {
    const page = await openSettings(app);
    const button = page.locator('#setAlarms .alarm-row >> nth=0 >> .alarm-repeat-btn');
    const picker = page.locator('#alarmRepeatFloat');
    await button.hover();
    const [b, p, view] = [await box(button), await box(picker), await viewportSize(page)];
    assert.ok(b.left + 280 > view.width - 8, 'the button sits near the right edge');
    near(p.right, view.width - 8, 'right');
    assert.deepEqual(await picker.locator('.alarm-repeat-opt').evaluateAll((els) => els.map((el) => el.textContent + el.title)), [
      '📅每天',
      '💼工作日',
      '🎉周末',
      '1\uFE0F\u20E3单次',
    ]);

    await picker.hover();
    await page.mouse.move(5, 400);
    await page.clock.runFor(199);
    assert.ok(await picker.isVisible());
    await page.clock.runFor(1);
    assert.ok(!(await picker.isVisible()));
    await page.context().close();
  });

  it('keeps a confirmed alarm time when another alarm’s repeat changes, and asks for a time before confirming', async () => {
    const alarms = [
      { time: '', content: '空的', enabled: true, repeat: 'daily' },
      { time: '07:30', content: '起床', enabled: true, repeat: 'daily' },
    ];
    const page = await openSettings(app, { storage: { qingchuan_alarms_v1: alarms } });
    const seen = answerDialogs(page);
    const picker = page.locator('#alarmTimeFloat');
    const field = page.locator('#setAlarms .alarm-row[data-idx="0"] .alarm-time');
    await field.click();
    assert.ok(await picker.isVisible());
    assert.ok(await picker.locator('.at-time').evaluate((el) => el === document.activeElement));
    await picker.locator('.at-ok').click();
    assert.deepEqual(seen, ['请选择时间']);
    assert.ok(await picker.isVisible());

    await picker.locator('.at-time').fill('08:15');
    await picker.locator('.at-ok').click();
    assert.ok(!(await picker.isVisible()));
    assert.equal(await field.inputValue(), '08:15');
    // Not re-sorted until the next render.
    assert.deepEqual(await page.locator('#setAlarms .alarm-row').evaluateAll((rows) => rows.map((r) => r.dataset.idx)), ['0', '1']);

    await page.locator('#setAlarms .alarm-row[data-idx="1"] .alarm-repeat-btn').hover();
    await page.locator('#alarmRepeatFloat .alarm-repeat-opt[data-arepeat="once"]').click();
    assert.deepEqual(await page.locator('#setAlarms .alarm-time').evaluateAll((els) => els.map((el) => el.value)), ['07:30', '08:15']);
    assert.equal(await page.locator('#setAlarms .alarm-row[data-idx="1"] .alarm-repeat-btn').textContent(), '1\uFE0F\u20E3');

    await page.click('#saveSettings');
    assert.deepEqual((await readStorage(page)).qingchuan_alarms_v1, [
      { time: '08:15', content: '空的', enabled: true, repeat: 'daily' },
      { time: '07:30', content: '起床', enabled: true, repeat: 'once' },
    ]);
    await page.context().close();
  });
});

describe('time-range picker', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  it('opens filled from the row, refuses an end not after the start or without a start, and writes a single time', async () => {
    const page = await openSettings(app);
    const seen = answerDialogs(page);
    const picker = page.locator('#timePickFloat');
    const field = page.locator('#setSchedule .sched-row >> nth=0 >> .s-time');
    await field.click();
    assert.ok(await picker.isVisible());
    assert.equal(await picker.locator('.tp-start').inputValue(), '07:30');
    assert.equal(await picker.locator('.tp-end').inputValue(), '08:00');
    assert.ok(await picker.locator('.tp-start').evaluate((el) => el === document.activeElement));

    await picker.locator('.tp-start').fill('08:00');
    await picker.locator('.tp-ok').click();
    assert.deepEqual(seen, ['结束时间不能早于或等于开始时间']);
    assert.ok(await picker.isVisible());
    assert.equal(await field.inputValue(), '07:30-08:00');

    await picker.locator('.tp-start').fill('');
    await picker.locator('.tp-ok').click();
    assert.deepEqual(seen.slice(1), ['请先选择开始时间']);
    assert.ok(await picker.isVisible());

    await picker.locator('.tp-end').fill('');
    await picker.locator('.tp-start').fill('21:00');
    await picker.locator('.tp-ok').click();
    assert.ok(!(await picker.isVisible()));
    assert.equal(await field.inputValue(), '21:00');
    // 休息 loses its 30 minutes at once: 180 - 30 of 580.
    assert.equal(await page.locator('#catBadges .cat-badge >> nth=3').textContent(), '休息26%');

    const second = page.locator('#setSchedule .sched-row >> nth=1 >> .s-time');
    await second.click();
    await picker.locator('.tp-start').fill('');
    await picker.locator('.tp-end').fill('');
    await picker.locator('.tp-ok').click();
    assert.equal(await second.inputValue(), '');

    await page.click('#saveSettings');
    const stored = (await readStorage(page)).qingchuan_schedule_v1;
    assert.deepEqual([stored[0].time, stored[1].time], ['21:00', '']);
    await page.context().close();
  });

  it('clears an end before a new start, re-opens for another row and closes on a click elsewhere without a change', async () => {
    const page = await openSettings(app);
    const picker = page.locator('#timePickFloat');
    await page.click('#setSchedule .sched-row >> nth=0 >> .s-time');
    await picker.locator('.tp-start').fill('09:00');
    assert.equal(await picker.locator('.tp-end').inputValue(), '');
    assert.equal(await picker.locator('.tp-end').getAttribute('min'), '09:00');

    await page.click('#setSchedule .sched-row >> nth=2 >> .s-time');
    assert.equal(await picker.locator('.tp-start').inputValue(), '08:30');
    assert.equal(await picker.locator('.tp-end').inputValue(), '09:30');

    await page.click('h3[data-tour-title="作息"]');
    assert.ok(!(await picker.isVisible()));
    assert.equal(await page.locator('#setSchedule .sched-row >> nth=0 >> .s-time').inputValue(), '07:30-08:00');
    await page.context().close();
  });
});

describe('dragging routine rows', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  async function pressHandle(page, n) {
    const handle = await box(page.locator(`#setSchedule .sched-row >> nth=${n} >> .drag`));
    const x = handle.left + handle.width / 2;
    const y = handle.top + handle.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    return { x, y };
  }

  // The first row goes below the lower half of the third. The rows are laid
  // out first: after a redraw (undo, say) rows coming into view would take
  // their real height only at the next frame, moving the handle from where it
  // was measured.
  async function dragFirstBelowThird(page, { release = true } = {}) {
    await scrollToBlock(page.locator('#setSchedule .sched-row >> nth=2'), 'center');
    const third = await box(page.locator('#setSchedule .sched-row >> nth=2'));
    const { x } = await pressHandle(page, 0);
    await page.mouse.move(x, third.top + third.height * 0.75, { steps: 12 });
    if (release) await page.mouse.up();
  }

  // Rows alike differ only in the entry they stand for: after a drag each row
  // must still stand for the entry at its new place.
  it('rows alike: after a drag, a row edits the entry it now shows', async () => {
    const alike = { time: '07:00-07:30', content: '晨读', emoji: '📖', type: '学习', day: '每天' };
    const other = { time: '08:00-09:00', content: '练字', emoji: '✍️', type: '学习', day: '每天' };
    const page = await openSettings(app, { storage: { qingchuan_schedule_v1: [alike, { ...alike }, other] } });
    await dragFirstBelowThird(page);
    assert.deepEqual(await contents(page), ['晨读', '练字', '晨读']);
    await page.fill('#setSchedule .sched-row >> nth=0 >> .s-content', '晨读（第一行）');
    await page.click('#saveSettings');
    const stored = (await readStorage(page)).qingchuan_schedule_v1;
    assert.deepEqual(stored.map((row) => row.content), ['晨读（第一行）', '练字', '晨读']);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('moves the first row below the third, which saving stores and undo takes back', async () => {
    const page = await openSettings(app);
    answerDialogs(page);
    await dragFirstBelowThird(page);
    assert.deepEqual((await contents(page)).slice(0, 4), [SAMPLE_FIRST[1], SAMPLE_FIRST[2], SAMPLE_FIRST[0], SAMPLE_FIRST[3]]);
    assert.equal(await page.locator('#setSchedule .dragging').count(), 0);

    await page.click('#resetSettings');
    assert.deepEqual((await contents(page)).slice(0, 4), SAMPLE_FIRST);

    await dragFirstBelowThird(page);
    await page.click('#saveSettings');
    const stored = (await readStorage(page)).qingchuan_schedule_v1;
    assert.deepEqual(stored.slice(0, 4).map((row) => row.content), [SAMPLE_FIRST[1], SAMPLE_FIRST[2], SAMPLE_FIRST[0], SAMPLE_FIRST[3]]);
    assert.equal(stored.length, 12);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('changes nothing and renders nothing for a press that moves less than 5 px', async () => {
    const page = await openSettings(app);
    const row = await page.$('#setSchedule .sched-row');
    const { x, y } = await pressHandle(page, 0);
    await page.mouse.move(x + 4, y + 4, { steps: 2 });
    await page.mouse.up();
    assert.ok(await row.evaluate((el) => el.isConnected && !el.classList.contains('dragging')));
    assert.deepEqual((await contents(page)).slice(0, 4), SAMPLE_FIRST);
    await page.context().close();
  });

  it('carries an unsaved icon, category and typed text along with the dragged row', async () => {
    const page = await openSettings(app);
    await page.locator('#setSchedule .sched-row >> nth=0 >> .icon-pick').hover();
    await page.locator('#iconFloat .icon-opt[data-emoji="🚿"]').click();
    await page.click('#setSchedule .sched-row >> nth=0 >> .cat-pick-btn[data-cat="学习"]');
    await page.fill('#setSchedule .sched-row >> nth=0 >> .s-content', '起床洗漱');
    await dragFirstBelowThird(page);

    const moved = page.locator('#setSchedule .sched-row >> nth=2');
    assert.equal(await moved.locator('.icon-pick').textContent(), '🚿');
    assert.deepEqual(await moved.locator('.cat-pick-btn.on').allTextContents(), ['学习']);
    assert.equal(await moved.locator('.s-content').inputValue(), '起床洗漱');
    await page.context().close();
  });

  it('↓ and Alt+↓ on a focused handle store the same routine as dragging the row there; ↑ on the first row does nothing', async () => {
    const dragged = await openSettings(app);
    await dragged.fill('#setSchedule .sched-row >> nth=0 >> .s-content', '起床洗漱');
    await dragFirstBelowThird(dragged);
    await dragged.click('#saveSettings');
    const byDrag = (await readStorage(dragged)).qingchuan_schedule_v1;
    await dragged.context().close();

    const page = await openSettings(app);
    const handleFocused = (n) => page.locator(`#setSchedule .sched-row >> nth=${n} >> .drag`).evaluate((el) => el === document.activeElement);
    await page.fill('#setSchedule .sched-row >> nth=0 >> .s-content', '起床洗漱');
    await page.locator('#setSchedule .sched-row >> nth=0 >> .drag').focus();
    await page.keyboard.press('ArrowUp');
    assert.equal((await contents(page))[0], '起床洗漱');
    await page.keyboard.press('ArrowDown');
    assert.deepEqual((await contents(page)).slice(0, 2), [SAMPLE_FIRST[1], '起床洗漱']);
    assert.ok(await handleFocused(1), 'the focus moves with the row');
    await page.keyboard.press('Alt+ArrowDown');
    assert.ok(await handleFocused(2));
    await page.click('#saveSettings');
    assert.deepEqual((await readStorage(page)).qingchuan_schedule_v1, byDrag);
    assert.equal(byDrag[2].content, '起床洗漱');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('ends a drag whose pointer is cancelled as if it were released', async () => {
    const page = await openSettings(app);
    await dragFirstBelowThird(page, { release: false });
    await page.evaluate(() => window.dispatchEvent(new PointerEvent('pointercancel')));
    assert.equal(await page.locator('#setSchedule .dragging').count(), 0);
    assert.deepEqual(await page.locator('#setSchedule .sched-row').evaluateAll((rows) => rows.slice(0, 3).map((r) => r.dataset.idx)), ['0', '1', '2']);
    assert.deepEqual((await contents(page)).slice(0, 3), [SAMPLE_FIRST[1], SAMPLE_FIRST[2], SAMPLE_FIRST[0]]);

    // Later moves of the same pointer no longer drag anything.
    await page.mouse.move(40, 5, { steps: 4 });
    await page.mouse.up();
    assert.deepEqual((await contents(page)).slice(0, 3), [SAMPLE_FIRST[1], SAMPLE_FIRST[2], SAMPLE_FIRST[0]]);
    await page.context().close();
  });
});
