import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, readStorage } from '../lib/app.mjs';
import { sampleList } from '../../ui/src/store/sample-data.js';

const LISTS = {
  schedule: 'qingchuan_schedule_v1',
  tasks: 'qingchuan_tasks_v1',
  alarms: 'qingchuan_alarms_v1',
  shortTermMilestones: 'qingchuan_shortterm_v1',
  readingPlans: 'qingchuan_readingplans_v1',
};
const PROFILE = 'qingchuan_profile_v1';
const TASK_CHECK = 'qingchuan_taskcheck_v1';
const READING = 'qingchuan_reading_v1';

const guide = (page) => page.locator('#guideOverlay');
const activeStep = (page) => page.locator('#guideOverlay .guide-step.active');

async function activeStepNumber(page) {
  return activeStep(page).getAttribute('data-step');
}

async function dotClasses(page) {
  return page.$$eval('#guideOverlay .dot', (dots) =>
    dots.map((dot) => ['active', 'done'].filter((name) => dot.classList.contains(name)).join(' ')),
  );
}

async function guideShown(page) {
  return guide(page).evaluate((el) => el.classList.contains('show') && getComputedStyle(el).display !== 'none');
}

/** Steps 1 → 3 through the next buttons, typing into step 2 what is given. */
async function goToDataStep(page, typed = {}) {
  await activeStep(page).locator('[data-guide-next]').click();
  for (const [id, value] of Object.entries(typed)) await page.fill(`#${id}`, value);
  await activeStep(page).locator('[data-guide-next]').click();
}

describe('welcome guide', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  it('covers the window at step 1 on a first start, the sample routine behind it', async () => {
    const page = await app.open();
    assert.equal(await guideShown(page), true);
    assert.equal(await activeStepNumber(page), '1');
    assert.deepEqual(await dotClasses(page), ['active', '', '', '']);
    assert.equal(await page.textContent('#guideWelcomeTitle'), '晴川历');
    assert.equal(await page.textContent('#guideWelcomeSub'), '欢迎使用！本系统无需注册登陆。开始你的规划吧。');
    // The card sits over the whole window: the centre of the page is the guide.
    const onTop = await page.evaluate(() => document.elementFromPoint(innerWidth / 2, 8).closest('#guideOverlay') !== null);
    assert.equal(onTop, true);
    assert.match(await page.textContent('#tab-today'), /起床、洗漱、早餐/);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('moves between steps with next and back, marking the dots before the current one', async () => {
    const page = await app.open();
    await activeStep(page).locator('[data-guide-next]').click();
    assert.equal(await activeStepNumber(page), '2');
    assert.deepEqual(await dotClasses(page), ['done', 'active', '', '']);
    await activeStep(page).locator('[data-guide-next]').click();
    assert.equal(await activeStepNumber(page), '3');
    assert.deepEqual(await dotClasses(page), ['done', 'done', 'active', '']);
    await activeStep(page).locator('[data-guide-prev]').click();
    await activeStep(page).locator('[data-guide-prev]').click();
    assert.equal(await activeStepNumber(page), '1');
    assert.deepEqual(await dotClasses(page), ['active', '', '', '']);
    // Moving around stores nothing.
    assert.deepEqual(await readStorage(page), {});
    await page.context().close();
  });

  it('keeps one start card chosen at a time', async () => {
    const page = await app.open();
    await goToDataStep(page);
    const selected = () => page.$$eval('.demo-card.selected', (cards) => cards.map((c) => c.dataset.demo));
    assert.deepEqual(await selected(), []);
    await page.click('.demo-card[data-demo="blank"] .demo-desc');
    assert.deepEqual(await selected(), ['blank']);
    await page.click('.demo-card[data-demo="sample"]');
    assert.deepEqual(await selected(), ['sample']);
    assert.equal(await activeStepNumber(page), '3');
    await page.context().close();
  });

  it('stores the sample data and an empty profile when nothing is typed or chosen, and opens again', async () => {
    const page = await app.open();
    await goToDataStep(page);
    await page.click('[data-guide-finish-demo]');
    assert.equal(await activeStepNumber(page), '4');
    assert.deepEqual(await dotClasses(page), ['done', 'done', 'done', 'active']);
    assert.equal(await page.textContent('#guideDoneSub'), '准备好啦，开启功能引导。');

    const stored = await readStorage(page);
    for (const [name, key] of Object.entries(LISTS)) assert.deepEqual(stored[key], sampleList(name), name);
    assert.deepEqual(stored[PROFILE], { name: '', birthday: '', stage: '', startDate: '' });

    await page.reload();
    assert.equal(await guideShown(page), true);
    assert.equal(await activeStepNumber(page), '1');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('starts blank with a trimmed name, keeps check-ins and the reading log, and stays closed after that', async () => {
    const taskCheck = { '2026-08-04': { hw: true, read: false } };
    const reading = [{ date: '2026-08-04', bookId: 'book1', amount: 15 }];
    const page = await app.open({ storage: { [TASK_CHECK]: taskCheck, [READING]: reading } });
    await goToDataStep(page, { guideName: '  小雨 ', guideStage: ' 三年级 ', guideBirthday: '2016-09-01' });
    await page.click('.demo-card[data-demo="blank"]');
    await page.click('[data-guide-finish-demo]');

    const stored = await readStorage(page);
    for (const key of Object.values(LISTS)) assert.deepEqual(stored[key], [], key);
    assert.deepEqual(stored[TASK_CHECK], taskCheck);
    assert.deepEqual(stored[READING], reading);
    assert.deepEqual(stored[PROFILE], { name: '小雨', birthday: '2016-09-01', stage: '三年级', startDate: '' });
    assert.match(await page.textContent('#subTitle'), /^👤\s*小雨 · 9岁 · 三年级$/);

    await page.click('[data-guide-finish]');
    assert.equal(await guideShown(page), false);
    await page.reload();
    assert.equal(await guideShown(page), false);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('skipped on a first start stores an empty profile only and starts the tour on the settings tab', async () => {
    const page = await app.open();
    await page.click('[data-guide-skip]');
    assert.equal(await guideShown(page), false);
    assert.deepEqual(await readStorage(page), { [PROFILE]: {} });
    assert.equal(new URL(page.url()).hash, '', 'the link does not navigate');
    assert.equal(await page.getAttribute('#tab-settings', 'class'), 'tab-panel active');
    assert.match(await page.getAttribute('#tourOverlay', 'class'), /\bshow\b/);
    // Still no name: the guide is back at the next start.
    await page.reload();
    assert.equal(await guideShown(page), true);
    await page.context().close();
  });

  it('skipped after "初次见面" leaves a named profile as it is', async () => {
    const profile = { name: '小雨', gender: '女', birthday: '', stage: '三年级', startDate: '2026-08-01' };
    const page = await app.open({ storage: { [PROFILE]: profile } });
    assert.equal(await guideShown(page), false);
    await page.click('.nav-btn[data-tab="settings"]');
    await page.click('#reGuideBtn');
    assert.equal(await guideShown(page), true);
    assert.equal(await activeStepNumber(page), '1');
    await page.click('[data-guide-skip]');
    assert.deepEqual((await readStorage(page))[PROFILE], profile);
    await page.context().close();
  });

  it('re-opened after unsaved settings edits: the loaded data replaces the edits, the stored profile is kept', async () => {
    const profile = { name: '小雨', gender: '女', birthday: '2016-09-01', stage: '三年级', startDate: '2026-08-01' };
    const own = [{ time: '06:00-07:00', content: '自己的早晨', emoji: '🌅', type: '休息' }];
    const page = await app.open({ storage: { [PROFILE]: profile, [LISTS.schedule]: own } });
    await page.click('.nav-btn[data-tab="settings"]');
    await page.fill('[data-sfield="content"][data-idx="0"]', '没保存的改动');
    await page.press('[data-sfield="content"][data-idx="0"]', 'Tab');

    await page.click('#reGuideBtn');
    await activeStep(page).locator('[data-guide-next]').click();
    // Decided: a guide opened again shows the stored profile to edit.
    assert.equal(await page.inputValue('#guideName'), '小雨');
    assert.equal(await page.inputValue('#guideBirthday'), '2016-09-01');
    assert.equal(await page.inputValue('#guideStage'), '三年级');
    assert.equal(await page.inputValue('#guideStart'), '2026-08-01');
    await page.fill('#guideStage', '四年级 ');
    await activeStep(page).locator('[data-guide-next]').click();
    await page.click('[data-guide-finish-demo]');
    await page.click('[data-guide-finish]');

    const stored = await readStorage(page);
    assert.deepEqual(stored[LISTS.schedule], sampleList('schedule'));
    assert.deepEqual(stored[PROFILE], { ...profile, stage: '四年级' });
    // The tour brought the settings tab up from the fresh draft.
    await page.click('#tourSkip');
    assert.equal(await page.inputValue('[data-sfield="content"][data-idx="0"]'), '起床、洗漱、早餐');
    assert.equal(await page.inputValue('[data-pf="stage"]'), '四年级');
    assert.equal(await page.inputValue('[data-pf="gender"]'), '女');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('a re-opened guide with the name cleared stores it empty and keeps the gender', async () => {
    const profile = { name: '小雨', gender: '男', birthday: '', stage: '', startDate: '' };
    const page = await app.open({ storage: { [PROFILE]: profile } });
    await page.click('.nav-btn[data-tab="settings"]');
    await page.click('#reGuideBtn');
    await goToDataStep(page, { guideName: '' });
    await page.click('[data-guide-finish-demo]');
    assert.deepEqual((await readStorage(page))[PROFILE], { ...profile, name: '' });
    assert.equal(await page.textContent('#subTitle'), '');
    await page.context().close();
  });

  it('shows a damaged stored profile as empty fields without failing', async () => {
    const page = await app.open({ storage: { [PROFILE]: { name: ['x'], birthday: 20160901, stage: null } } });
    assert.equal(await guideShown(page), true);
    await activeStep(page).locator('[data-guide-next]').click();
    for (const id of ['guideName', 'guideBirthday', 'guideStage', 'guideStart']) {
      assert.equal(await page.inputValue(`#${id}`), '', id);
    }
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});
