// The settings tab: the draft survives tab switches but not a restart, rows are
// added, deleted, saved and undone, the profile card stores at once, and the
// buttons never claim a save that did not reach storage.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, readStorage, answerDialogs, zonedTime } from '../lib/app.mjs';

const PROFILE = { name: '小雨', gender: '女', birthday: '', stage: '三年级', startDate: '2026-08-01' };
const NOW = '2026-08-05T10:00:00';
const PAUSED = '2026-08-05T10:00:30';

async function openSettings(app, options = {}) {
  const page = await app.open({ time: NOW, ...options, storage: { qingchuan_profile_v1: PROFILE, ...options.storage } });
  // Held still, so the 1500 ms label resets happen only when a test moves the clock.
  await page.clock.pauseAt(zonedTime(PAUSED));
  await page.click('.nav-btn[data-tab="settings"]');
  return page;
}

const rowValues = (page, selector) => page.locator(selector).evaluateAll((els) => els.map((el) => el.value));
const badges = (page) => page.locator('#catBadges .cat-badge').allTextContents();

describe('settings editor', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  it('keeps an unsaved routine edit across tab switches, shows it in the badges only, and loses it on restart', async () => {
    const page = await openSettings(app);
    assert.deepEqual(await badges(page), ['学习34%', '运动10%', '娱乐26%', '休息30%']);

    // 休息 grows from 30 to 120 minutes: 270 of 700.
    await page.fill('#setSchedule .sched-row >> nth=0 >> .s-time', '07:30-09:30');
    await page.click('h3[data-tour-title="作息"]');
    assert.deepEqual(await badges(page), ['学习30%', '运动9%', '娱乐23%', '休息39%']);

    await page.click('.nav-btn[data-tab="today"]');
    assert.equal(await page.locator('#todaySchedule .slot .time').first().textContent(), '07:30-08:00');
    assert.deepEqual(await badges(page), ['学习30%', '运动9%', '娱乐23%', '休息39%']);

    await page.click('.nav-btn[data-tab="settings"]');
    assert.equal((await rowValues(page, '#setSchedule .s-time'))[0], '07:30-09:30');

    await page.reload();
    await page.click('.nav-btn[data-tab="settings"]');
    assert.equal((await rowValues(page, '#setSchedule .s-time'))[0], '07:30-08:00');
    assert.equal((await readStorage(page)).qingchuan_schedule_v1, undefined);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('coming back keeps rows that still show the draft, and rebuilds the rows a change made while away or by a reminder touched', async () => {
    const alarms = [
      { time: '10:01', content: '喝水', enabled: true, repeat: 'once' },
      { time: '21:00', content: '睡觉', enabled: true, repeat: 'daily' },
    ];
    const page = await openSettings(app, { storage: { qingchuan_alarms_v1: alarms } });
    const ROUTINE_ROW = '#setSchedule .sched-row';
    const ALARM_ROW = '#setAlarms .alarm-row';
    const markRows = () => page.evaluate((selectors) => selectors.forEach((s) => (document.querySelector(s).dataset.seen = '1')), [ROUTINE_ROW, ALARM_ROW]);
    const kept = () => page.evaluate((selectors) => selectors.map((s) => document.querySelector(s).dataset.seen === '1'), [ROUTINE_ROW, ALARM_ROW]);
    const switches = () => page.locator('#setAlarms [data-afield="enabled"]').evaluateAll((els) => els.map((e) => e.checked));
    const goAndBack = async (tab) => {
      await page.click(`.nav-btn[data-tab="${tab}"]`);
      await page.click('.nav-btn[data-tab="settings"]');
    };

    await markRows();
    await goAndBack('timer');
    assert.deepEqual(await kept(), [true, true]);

    // The once alarm goes off while the tab is shown and is switched off in the draft too.
    await page.clock.runFor(31000);
    assert.deepEqual(await switches(), [true, true]);
    await goAndBack('timer');
    assert.deepEqual(await kept(), [true, false], 'the routine row is kept, the alarm row it switched off drawn anew');
    assert.deepEqual(await switches(), [false, true]);

    // A reminder added from the today tab comes first in the alarms, which redraws their rows.
    await markRows();
    await page.click('.nav-btn[data-tab="today"]');
    await page.locator('#todaySchedule .slot', { hasText: '休息、吃水果' }).locator('.add-alarm-btn').click();
    await page.click('.nav-btn[data-tab="settings"]');
    assert.deepEqual(await kept(), [true, false]);
    assert.deepEqual(await rowValues(page, '#setAlarms .alarm-content'), ['休息、吃水果', '喝水', '睡觉']);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('undoes an added task without storing it, and saves an added task under a t-id', async () => {
    const page = await openSettings(app);
    const seen = answerDialogs(page);
    await page.click('#addTaskRow');
    assert.equal(await page.locator('#setTasks .set-row').count(), 7);

    await page.click('#resetSettings');
    assert.deepEqual(seen, ['确定撤销本次未保存的修改吗？修改会恢复到上次保存的状态（打卡/阅读记录不受影响）。']);
    assert.equal(await page.locator('#setTasks .set-row').count(), 6);
    assert.equal(await page.locator('#resetSettings').textContent(), '✅ 已撤销');
    await page.clock.runFor(1500);
    assert.equal(await page.locator('#resetSettings').textContent(), '↩️ 撤销本次修改');
    assert.equal((await readStorage(page)).qingchuan_tasks_v1, undefined);

    const pressedAt = await page.evaluate(() => Date.now());
    await page.click('#addTaskRow');
    await page.fill('#setTasks .set-row >> nth=6 >> [data-tfield="name"]', '跳绳');
    await page.fill('#setTasks .set-row >> nth=6 >> [data-tfield="target"]', '100下');
    await page.click('#saveSettings');
    const tasks = (await readStorage(page)).qingchuan_tasks_v1;
    assert.equal(tasks.length, 7);
    const added = tasks[6];
    assert.match(added.id, /^t\d+$/);
    assert.equal(added.id, 't' + pressedAt);
    assert.deepEqual({ ...added, id: 'x' }, { id: 'x', name: '跳绳', target: '100下', emoji: '✅' });

    await page.click('.nav-btn[data-tab="check"]');
    assert.equal(await page.locator(`#taskList [data-task="${added.id}"]`).count(), 1);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('undo puts back what each kind of field held, in rows that otherwise look as they were drawn', async () => {
    const alarms = [{ time: '21:00', content: '睡觉', enabled: true, repeat: 'daily' }];
    const CASES = [
      ['a text field', '#setSchedule .sched-row >> nth=0 >> .s-content', (field) => field.fill('改过的内容')],
      ['a checkbox', '#setAlarms .alarm-row >> nth=0 >> [data-afield="enabled"]', (field) => field.uncheck()],
      ['a list', '#setReadingPlans .rp-row >> nth=0 >> .rp-mode', (field) => field.selectOption({ index: 1 })],
      ['a date field', '#setMilestones .set-row >> nth=0 >> [data-mfield="date"]', (field) => field.fill('2026-12-01')],
    ];
    const shown = (field) => field.evaluate((el) => (el.type === 'checkbox' ? el.checked : el.value));
    for (const [name, selector, edit] of CASES) {
      const page = await openSettings(app, { storage: { qingchuan_alarms_v1: alarms } });
      answerDialogs(page);
      const field = page.locator(selector);
      const before = await shown(field);
      await edit(field);
      assert.notEqual(await shown(field), before, name);
      await page.click('#resetSettings');
      assert.equal(await shown(page.locator(selector)), before, name);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    }
  });

  it('keeps everything when the undo question is cancelled', async () => {
    const page = await openSettings(app);
    answerDialogs(page, { accept: false });
    await page.click('#addMilestoneRow');
    await page.click('#resetSettings');
    assert.equal(await page.locator('#setMilestones .set-row').count(), 4);
    assert.equal(await page.locator('#resetSettings').textContent(), '↩️ 撤销本次修改');
    await page.context().close();
  });

  it('lists alarms by time with the empty one first and deletes exactly the row shown', async () => {
    const alarms = [
      { time: '21:00', content: '睡觉', enabled: true, repeat: 'daily' },
      { time: '07:30', content: '起床', enabled: false, repeat: 'once' },
      { time: '', content: '坏的', enabled: true, repeat: 'daily' },
    ];
    const page = await openSettings(app, { storage: { qingchuan_alarms_v1: alarms } });
    assert.deepEqual(await rowValues(page, '#setAlarms .alarm-time'), ['', '07:30', '21:00']);
    assert.deepEqual(await page.locator('#setAlarms .alarm-row').evaluateAll((rows) => rows.map((r) => r.dataset.idx)), ['2', '1', '0']);
    assert.deepEqual(await page.locator('#setAlarms [data-afield="enabled"]').evaluateAll((els) => els.map((e) => e.checked)), [true, false, true]);

    await page.click('#setAlarms .alarm-row[data-idx="1"] .del');
    assert.deepEqual(await rowValues(page, '#setAlarms .alarm-content'), ['坏的', '睡觉']);
    await page.click('#saveSettings');
    assert.deepEqual((await readStorage(page)).qingchuan_alarms_v1, [alarms[0], alarms[2]]);
    await page.context().close();
  });

  it('saves reading-plan amounts as their leading whole number and deletes a plan by its row', async () => {
    const page = await openSettings(app);
    const row = '#setReadingPlans .rp-row >> nth=0';
    await page.fill(`${row} >> [data-rfield="daily"]`, '三十');
    await page.fill(`${row} >> [data-rfield="total"]`, '300页');
    await page.fill(`${row} >> [data-rfield="name"]`, '父与子（新版）');
    await page.click('#addReadingPlanRow');
    await page.click('#setReadingPlans .rp-row >> nth=1 >> .del');
    await page.click('#saveSettings');
    const plans = (await readStorage(page)).qingchuan_readingplans_v1;
    assert.equal(plans.length, 2);
    assert.deepEqual(
      { name: plans[0].name, daily: plans[0].daily, total: plans[0].total, id: plans[0].id },
      { name: '父与子（新版）', daily: 0, total: 300, id: 'book1' },
    );
    assert.match(plans[1].id, /^book\d+$/);
    assert.deepEqual({ ...plans[1], id: 'x' }, { id: 'x', name: '', mode: 'pages', startDate: '2026-08-05', daily: 0, total: 0 });
    await page.context().close();
  });

  it('stores a profile with every field empty, reopens the guide at the next start, and resets its label after 1500 ms', async () => {
    const page = await openSettings(app);
    assert.equal(await page.locator('[data-pf="name"]').inputValue(), '小雨');
    for (const name of ['name', 'stage']) await page.fill(`[data-pf="${name}"]`, '');
    for (const name of ['birthday', 'startDate']) await page.fill(`[data-pf="${name}"]`, '');
    await page.selectOption('[data-pf="gender"]', '');
    await page.click('#saveProfile');

    assert.deepEqual((await readStorage(page)).qingchuan_profile_v1, { name: '', gender: '', birthday: '', stage: '', startDate: '' });
    assert.equal(await page.locator('#saveProfile').textContent(), '✅ 已保存');
    await page.clock.runFor(1499);
    assert.equal(await page.locator('#saveProfile').textContent(), '✅ 已保存');
    await page.clock.runFor(1);
    assert.equal(await page.locator('#saveProfile').textContent(), '💾 保存档案');
    assert.equal(await page.locator('#subTitle').textContent(), '');

    await page.reload();
    await page.locator('#guideOverlay.show').waitFor();
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('stores typed profile text untrimmed; a row action refills the profile fields, and 保存设置 stores what they show', async () => {
    const page = await openSettings(app);
    await page.fill('[data-pf="stage"]', ' 三年级升四年级 ');
    await page.click('#saveProfile');
    assert.equal((await readStorage(page)).qingchuan_profile_v1.stage, ' 三年级升四年级 ');

    await page.fill('[data-pf="name"]', '小雪');
    await page.click('#addScheduleRow');
    assert.equal(await page.locator('[data-pf="name"]').inputValue(), '小雨');
    await page.fill('[data-pf="name"]', '小雪');
    await page.click('#saveSettings');
    assert.equal((await readStorage(page)).qingchuan_profile_v1.name, '小雪');
    await page.context().close();
  });

  it('saves the six records, shows 已保存 and redraws the today view', async () => {
    const page = await openSettings(app);
    await page.click('#setSchedule .sched-row >> nth=0 >> .del');
    await page.click('#saveSettings');
    assert.equal(await page.locator('#saveSettings').textContent(), '✅ 已保存');
    await page.clock.runFor(1500);
    assert.equal(await page.locator('#saveSettings').textContent(), '💾 保存设置');

    const stored = await readStorage(page);
    for (const key of ['schedule', 'tasks', 'alarms', 'shortterm', 'readingplans', 'profile']) {
      assert.ok(`qingchuan_${key}_v1` in stored, key);
    }
    assert.equal(stored.qingchuan_schedule_v1.length, 11);
    assert.equal(stored.qingchuan_schedule_v1[0].content, '晨读（古诗/课文20分钟）');
    await page.click('.nav-btn[data-tab="today"]');
    assert.equal(await page.locator('#todaySchedule .slot').count(), 11);
    await page.context().close();
  });

  it('renders a draft made from damaged records, and editing a damaged row repairs it', async () => {
    const page = await openSettings(app, {
      storage: {
        qingchuan_schedule_v1: [null, 5, 'x', { time: 800, content: ['a'], emoji: 7, type: 3, day: {} }],
        qingchuan_tasks_v1: [null, { name: 12, target: false }],
        qingchuan_alarms_v1: [null, { time: 5, content: 9, repeat: 7 }],
        qingchuan_shortterm_v1: [null, 4, { date: 20260805, name: {} }],
        qingchuan_readingplans_v1: [7, { daily: '30', total: -200, mode: 'weird', startDate: 1 }],
        qingchuan_profile_v1: { name: '小雨', gender: ['男'], stage: 7, startDate: null },
      },
    });
    assert.equal(await page.locator('#setSchedule .sched-row').count(), 4);
    assert.deepEqual(await rowValues(page, '#setSchedule .s-time'), ['', '', '', '800']);
    assert.equal(await page.locator('#setTasks .set-row').count(), 2);
    assert.equal(await page.locator('#setAlarms .alarm-row').count(), 2);
    assert.equal(await page.locator('#setMilestones .set-row').count(), 3);
    assert.deepEqual(await rowValues(page, '#setReadingPlans [data-rfield="total"]'), ['', '-200']);
    assert.deepEqual(await rowValues(page, '#setReadingPlans [data-rfield="mode"]'), ['pages', 'pages']);
    assert.equal(await page.locator('[data-pf="stage"]').inputValue(), '7');
    assert.equal(await page.locator('[data-pf="gender"]').inputValue(), '');

    await page.fill('#setSchedule .sched-row >> nth=0 >> .s-content', '补上');
    await page.click('#setSchedule .sched-row >> nth=0 >> .cat-pick-btn[data-cat="学习"]');
    await page.click('#saveSettings');
    const schedule = (await readStorage(page)).qingchuan_schedule_v1;
    assert.deepEqual(schedule[0], { time: '', content: '补上', type: '学习' });
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('says so when a save does not reach storage', async () => {
    const page = await openSettings(app, {
      init: () => {
        Storage.prototype.setItem = function refuse() {
          throw new DOMException('quota', 'QuotaExceededError');
        };
      },
    });
    await page.click('#addTaskRow');
    await page.click('#saveSettings');
    assert.equal(await page.locator('#saveSettings').textContent(), '⚠️ 未能保存');
    assert.equal(await page.locator('#saveWarning').count(), 1);
    await page.clock.runFor(1500);
    assert.equal(await page.locator('#saveSettings').textContent(), '💾 保存设置');
    // The editors and the state keep the change for as long as the page is open.
    assert.equal(await page.locator('#setTasks .set-row').count(), 7);

    await page.click('#saveProfile');
    assert.equal(await page.locator('#saveProfile').textContent(), '⚠️ 未能保存');
    await page.context().close();
  });
});
