import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, readStorage, answerDialogs, zonedTime } from '../lib/app.mjs';

const TASKS = [
  { id: 'hw', name: '暑假作业', target: '≥5页', emoji: '📝' },
  { id: 'math', name: '口算', target: '1页', emoji: '🔢' },
  { id: 'write', name: '练字', target: '1页', emoji: '🖊️' },
  { id: 'read', name: '阅读', target: '≥30分钟', emoji: '📖' },
  { id: 'sport', name: '户外运动', target: '30分钟以上', emoji: '💪' },
  { id: 'screen', name: '电子产品', target: '', emoji: '' },
];
const ALL = Object.fromEntries(TASKS.map((t) => [t.id, true]));
const PROFILE = { name: '小雨' }; // a stored name keeps the welcome guide closed

describe('check tab', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  async function openCheck({ storage = {}, time = '2026-08-05T10:00:00', ...rest } = {}) {
    const page = await app.open({
      storage: { qingchuan_profile_v1: PROFILE, qingchuan_tasks_v1: TASKS, qingchuan_shortterm_v1: [], ...storage },
      time,
      ...rest,
    });
    await page.click('.nav-btn[data-tab="check"]');
    return page;
  }

  const text = (page, selector) => page.locator(selector).textContent();
  const counter = async (page) => `${await text(page, '#todayCount')} / ${await text(page, '#todayTotal')}`;

  describe('daily tasks', () => {
    it('lists every task for today with its emoji (✅ when none) and target line', async () => {
      const page = await openCheck({ storage: { qingchuan_taskcheck_v1: { '2026-08-05': { hw: true, gone: true } } } });
      assert.equal(await text(page, '#checkDateTag'), '2026-08-05 周三');
      const rows = page.locator('#taskList .task');
      assert.equal(await rows.count(), 6);
      assert.deepEqual(await page.locator('#taskList .task.done .task-name').allTextContents(), ['暑假作业']);
      assert.equal(await page.locator('#taskList input[data-task="hw"]').isChecked(), true);
      assert.equal(await rows.nth(5).locator('.task-emoji').textContent(), '✅');
      assert.equal(await rows.nth(5).locator('.task-target').textContent(), '目标：');
      // The deleted task's tick is kept but neither shown nor counted.
      assert.equal(await counter(page), '1 / 6');
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });

    it('tick then untick keeps {id: false} under today, counts 0 and makes a check-in day; a restart keeps it', async () => {
      const page = await openCheck();
      const box = page.locator('#taskList input[data-task="math"]');
      await box.click();
      assert.equal(await counter(page), '1 / 6');
      assert.equal(await page.locator('#taskList .task.done .task-name').textContent(), '口算');
      assert.deepEqual((await readStorage(page)).qingchuan_taskcheck_v1, { '2026-08-05': { math: true } });

      await box.click();
      assert.equal(await counter(page), '0 / 6');
      assert.equal(await page.locator('#taskList .task.done').count(), 0);
      assert.deepEqual((await readStorage(page)).qingchuan_taskcheck_v1, { '2026-08-05': { math: false } });
      assert.equal(await text(page, '#weekStat'), '本周完成 0/42 项 · 1 天有打卡');
      const todayCell = page.locator('#weekDays .wd-cell.today');
      assert.equal(await todayCell.getAttribute('class'), 'wd-cell done-day today');
      assert.equal(await todayCell.locator('.wd-pct').textContent(), '0%');

      await page.reload();
      await page.click('.nav-btn[data-tab="check"]');
      assert.equal(await box.isChecked(), false);
      assert.equal(await text(page, '#streakBox'), '🔥 连续打卡 1 天');
      await page.context().close();
    });

    it('a label tap ticks its box (the row is the checkbox\'s label)', async () => {
      const page = await openCheck();
      await page.locator('#taskList .task-name', { hasText: '阅读' }).click();
      assert.deepEqual((await readStorage(page)).qingchuan_taskcheck_v1, { '2026-08-05': { read: true } });
      await page.context().close();
    });

    it('at midnight the open card turns to the new day, and a tick is stored under it', async () => {
      const page = await openCheck({ storage: { qingchuan_taskcheck_v1: { '2026-08-05': { hw: true } } }, time: '2026-08-05T23:59:30' });
      await page.clock.runFor(60_000);
      await page.locator('#taskList input[data-task="math"]').click();
      assert.deepEqual((await readStorage(page)).qingchuan_taskcheck_v1, { '2026-08-05': { hw: true }, '2026-08-06': { math: true } });
      assert.equal(await text(page, '#checkDateTag'), '2026-08-06 周四');
      assert.equal(await counter(page), '1 / 6');
      assert.equal(await text(page, '#weekStat'), '本周完成 2/42 项 · 2 天有打卡');
      await page.context().close();
    });

    it('重置今日 removes only today\'s map, without asking', async () => {
      const page = await openCheck({
        storage: { qingchuan_taskcheck_v1: { '2026-08-04': { hw: true }, '2026-08-05': { hw: true, math: false } } },
      });
      const dialogs = answerDialogs(page);
      await page.click('#resetTodayBtn');
      assert.deepEqual((await readStorage(page)).qingchuan_taskcheck_v1, { '2026-08-04': { hw: true } });
      assert.equal(await counter(page), '0 / 6');
      assert.equal(await page.locator('#taskList input:checked').count(), 0);
      assert.equal(await text(page, '#streakBox'), '🔥 连续打卡 1 天');
      assert.deepEqual(dialogs, []);
      await page.context().close();
    });

    it('重置今日 then offers 撤销 for ten seconds: in time it puts today back, a tick made since included', async () => {
      const page = await openCheck({
        storage: { qingchuan_taskcheck_v1: { '2026-08-04': { hw: true }, '2026-08-05': { hw: true, math: false } } },
      });
      // Held still, so that the ten seconds pass on the fake clock alone,
      // however long a click takes on a busy machine.
      await page.clock.pauseAt(zonedTime('2026-08-05T10:00:30'));
      const undo = page.locator('.toast .toast-action');
      await page.click('#resetTodayBtn');
      assert.equal(await page.locator('.toast.with-action span').textContent(), '已重置今日打卡');
      assert.equal(await undo.textContent(), '撤销');
      await page.locator('#taskList input[data-task="read"]').click();
      await page.clock.runFor(9_000);
      await undo.click();
      assert.deepEqual((await readStorage(page)).qingchuan_taskcheck_v1, {
        '2026-08-04': { hw: true }, '2026-08-05': { hw: true, math: false, read: true },
      });
      assert.equal(await counter(page), '2 / 6');
      assert.equal(await undo.count(), 0);

      await page.click('#resetTodayBtn');
      await page.clock.runFor(10_300);
      assert.equal(await undo.count(), 0, 'the offer is gone after ten seconds');
      assert.deepEqual((await readStorage(page)).qingchuan_taskcheck_v1, { '2026-08-04': { hw: true } });
      await page.context().close();
    });

    it('重置今日 with nothing ticked today writes nothing', async () => {
      const page = await openCheck();
      const before = await readStorage(page);
      await page.click('#resetTodayBtn');
      assert.deepEqual(await readStorage(page), before);
      assert.equal('qingchuan_taskcheck_v1' in before, false);
      await page.context().close();
    });

    it('no tasks: an empty list and 0 / 0', async () => {
      const page = await openCheck({ storage: { qingchuan_tasks_v1: [] } });
      assert.equal(await page.locator('#taskList .task').count(), 0);
      assert.equal(await counter(page), '0 / 0');
      assert.equal(await text(page, '#weekStat'), '本周完成 0/0 项 · 0 天有打卡');
      await page.context().close();
    });
  });

  describe('weekly completion and streak', () => {
    it('Monday with all six ticked: 6/42, 14%, red bar, today\'s cell 100% and the rest still to come', async () => {
      const page = await openCheck({ time: '2026-08-03T09:00:00' });
      for (const task of TASKS) await page.locator(`#taskList input[data-task="${task.id}"]`).click();
      assert.equal(await text(page, '#weekStat'), '本周完成 6/42 项 · 1 天有打卡');
      assert.equal(await text(page, '#weekRate'), '14%');
      const bar = await page.locator('#weekBar').evaluate((el) => [el.style.width, getComputedStyle(el).backgroundColor]);
      assert.deepEqual(bar, ['14%', 'rgb(239, 68, 68)']);
      assert.deepEqual(await page.locator('#weekDays .wd-pct').allTextContents(), ['100%', '—', '—', '—', '—', '—', '—']);
      assert.deepEqual(await page.locator('#weekDays .wd-d').allTextContents(), ['一', '二', '三', '四', '五', '六', '日']);
      assert.equal(await page.locator('#weekDays .wd-cell.future').count(), 6);
      assert.equal(await text(page, '#streakBox'), '🔥 连续打卡 1 天');
      await page.context().close();
    });

    it('Wednesday: 10/42 with two check-in days; untouched days read 未打卡, later ones —', async () => {
      const page = await openCheck({
        storage: { qingchuan_taskcheck_v1: { '2026-08-03': ALL, '2026-08-05': { hw: true, math: true, write: true, read: true } } },
      });
      assert.equal(await text(page, '#weekStat'), '本周完成 10/42 项 · 2 天有打卡');
      assert.equal(await text(page, '#weekRate'), '24%');
      assert.deepEqual(await page.locator('#weekDays .wd-pct').allTextContents(), ['100%', '未打卡', '67%', '—', '—', '—', '—']);
      assert.deepEqual(await page.locator('#weekDays .wd-date').allTextContents(), ['8.3', '8.4', '8.5', '8.6', '8.7', '8.8', '8.9']);
      const fills = await page.locator('#weekDays .wd-fill').evaluateAll((els) => els.map((el) => [el.style.width, getComputedStyle(el).backgroundColor]));
      assert.deepEqual(fills[0], ['100%', 'rgb(16, 185, 129)']);
      assert.deepEqual(fills[3], ['0%', fills[3][1]]);
      await page.context().close();
    });

    it('the middle band takes the stored theme\'s accent colour', async () => {
      // One task ticked Monday to Friday, seen on Friday: 5/7 = 71 %.
      const check = Object.fromEntries(['03', '04', '05', '06', '07'].map((d) => ['2026-08-' + d, { hw: true }]));
      const page = await openCheck({
        storage: { qingchuan_tasks_v1: [TASKS[0]], qingchuan_taskcheck_v1: check, undefined: '"cool"' },
        time: '2026-08-07T10:00:00',
      });
      assert.equal(await text(page, '#weekRate'), '71%');
      const colour = await page.locator('#weekBar').evaluate((el) => getComputedStyle(el).backgroundColor);
      assert.equal(colour, 'rgb(14, 165, 233)');
      assert.equal(await text(page, '#streakBox'), '🔥 连续打卡 5 天');
      await page.context().close();
    });

    const streaks = [
      { name: 'today empty, yesterday and the day before ticked', check: { '2026-08-04': { hw: true }, '2026-08-03': { hw: true } }, want: '🔥 连续打卡 2 天' },
      { name: 'neither today nor yesterday', check: { '2026-08-03': { hw: true }, '2026-08-02': { hw: true } }, want: '🔥 连续打卡 0 天（今天还没打卡哦）' },
      { name: 'today only', check: { '2026-08-05': { hw: true } }, want: '🔥 连续打卡 1 天' },
      { name: 'a day of false entries continues it', check: { '2026-08-05': { hw: true }, '2026-08-04': { hw: false } }, want: '🔥 连续打卡 2 天' },
    ];
    for (const c of streaks) {
      it(`streak: ${c.name}`, async () => {
        const page = await openCheck({ storage: { qingchuan_taskcheck_v1: c.check } });
        assert.equal(await text(page, '#streakBox'), c.want);
        assert.equal(await text(page, '#streakBox b'), c.want.match(/\d+/)[0]);
        await page.context().close();
      });
    }
  });

  describe('milestones', () => {
    const LIST = [
      { date: '2026-08-12', name: '下周三目标' },
      { date: '2026-08-05', name: '今天到期' },
      { date: '2026-08-07', name: '本周五目标' },
      { date: '2026-07-20', name: '上个月目标' },
    ];
    const rowTexts = (page, list) =>
      page.locator(`#${list} .milestone`).evaluateAll((rows) => rows.map((r) => [...r.children].map((c) => c.textContent).join('|')));

    it('the today card: due ⏳ with 标记达成, later this week 🔜 未到期, next week absent; a click marks and moves it', async () => {
      const page = await app.open({ storage: { qingchuan_profile_v1: PROFILE, qingchuan_shortterm_v1: LIST } });
      assert.deepEqual(await rowTexts(page, 'milestoneList'), [
        '07-20|⏳ 上个月目标|标记达成',
        '08-05|⏳ 今天到期|标记达成',
        '08-07|🔜 本周五目标|未到期',
      ]);
      await page.locator('#milestoneList [data-milestone="2026-08-05||今天到期"]').click();
      assert.deepEqual(await rowTexts(page, 'milestoneList'), [
        '07-20|⏳ 上个月目标|标记达成',
        '08-07|🔜 本周五目标|未到期',
        '08-05|✅ 今天到期|已达成',
      ]);
      assert.equal(await page.locator('#milestoneList .btn.soft').getAttribute('data-milestone'), '2026-08-05||今天到期');
      assert.deepEqual((await readStorage(page)).qingchuan_milestone_v1, { '2026-08-05||今天到期': true });
      // The check tab, hidden during the toggle, shows it when it opens.
      await page.click('.nav-btn[data-tab="check"]');
      assert.equal(await page.locator('#milestoneCheckList .milestone').count(), 4);
      assert.equal(await page.locator('#milestoneCheckList .btn.soft').getAttribute('data-milestone'), '2026-08-05||今天到期');
      await page.context().close();
    });

    it('the check tab lists every milestone with a button; marking a future one shows ✅ 已达成 at once', async () => {
      const page = await openCheck({ storage: { qingchuan_shortterm_v1: LIST } });
      assert.deepEqual(await rowTexts(page, 'milestoneCheckList'), [
        '07-20|上个月目标|标记达成',
        '08-05|今天到期|标记达成',
        '08-07|本周五目标|标记达成',
        '08-12|下周三目标|标记达成',
      ]);
      await page.locator('#milestoneCheckList [data-milestone="2026-08-12||下周三目标"]').click();
      assert.equal((await rowTexts(page, 'milestoneCheckList'))[3], '08-12|下周三目标|✅ 已达成');
      await page.locator('#milestoneCheckList [data-milestone="2026-08-07||本周五目标"]').click();
      assert.deepEqual(await page.locator('#milestoneCheckList .btn.soft').evaluateAll((els) => els.map((e) => e.dataset.milestone)), [
        '2026-08-07||本周五目标',
        '2026-08-12||下周三目标',
      ]);
      await page.click('.nav-btn[data-tab="today"]');
      assert.deepEqual(await rowTexts(page, 'milestoneList'), [
        '07-20|⏳ 上个月目标|标记达成',
        '08-05|⏳ 今天到期|标记达成',
        '08-07|✅ 本周五目标|未到期',
      ]);
      await page.context().close();
    });

    it('a bare-date entry is not read as achieved and goes at the first toggle of its date', async () => {
      const page = await openCheck({
        storage: { qingchuan_shortterm_v1: LIST, qingchuan_milestone_v1: { '2026-08-05': true, '2026-08-07': true } },
      });
      assert.equal(await page.locator('#milestoneCheckList .btn.soft').count(), 0);
      await page.locator('#milestoneCheckList [data-milestone="2026-08-05||今天到期"]').click();
      assert.deepEqual((await readStorage(page)).qingchuan_milestone_v1, { '2026-08-07': true, '2026-08-05||今天到期': true });
      await page.context().close();
    });

    it('a cleared date is due, sorts first and shows no date; with no milestones the check list is empty', async () => {
      const page = await openCheck({ storage: { qingchuan_shortterm_v1: [...LIST, { date: '', name: '没日期' }] } });
      assert.equal((await rowTexts(page, 'milestoneCheckList'))[0], '|没日期|标记达成');
      await page.click('.nav-btn[data-tab="today"]');
      assert.equal((await rowTexts(page, 'milestoneList'))[0], '|⏳ 没日期|标记达成');
      await page.context().close();

      const empty = await openCheck();
      assert.equal(await empty.locator('#milestoneCheckList').innerHTML(), '');
      await empty.click('.nav-btn[data-tab="today"]');
      assert.equal(await text(empty, '#milestoneList'), '本周暂无里程碑');
      await empty.context().close();
    });
  });

  describe('record texts with markup characters', () => {
    const EVIL = '<img src=x onerror="window.__pwned=1">"\'&amp;';
    it('render literally in every field and round-trip through data-task and data-milestone', async () => {
      const page = await openCheck({
        storage: {
          qingchuan_tasks_v1: [{ id: EVIL, name: '<b>粗</b>' + EVIL, target: '<i>x</i>', emoji: '<s>' }],
          qingchuan_shortterm_v1: [{ date: '2026-08-05', name: EVIL }, { date: '<u>', name: '"><script>window.__pwned=2</script>' }],
        },
      });
      assert.equal(await text(page, '#taskList .task-name'), '<b>粗</b>' + EVIL);
      assert.equal(await text(page, '#taskList .task-target'), '目标：<i>x</i>');
      assert.equal(await text(page, '#taskList .task-emoji'), '<s>');
      assert.equal(await page.locator('#taskList input').getAttribute('data-task'), EVIL);
      assert.deepEqual(await page.locator('#milestoneCheckList .m-name').allTextContents(), [EVIL, '"><script>window.__pwned=2</script>']);
      assert.deepEqual(await page.locator('#milestoneCheckList .m-date').allTextContents(), ['08-05', '<u>']);
      assert.deepEqual(await page.locator('#milestoneCheckList [data-milestone]').evaluateAll((els) => els.map((e) => e.dataset.milestone)), [
        '2026-08-05||' + EVIL,
        '<u>||"><script>window.__pwned=2</script>',
      ]);
      assert.equal(await page.locator('#tab-check :is(img, b b, i, s, u, script)').count(), 0);

      await page.locator('#taskList input').click();
      await page.locator('#milestoneCheckList .btn').first().click();
      const stored = await readStorage(page);
      assert.deepEqual(stored.qingchuan_taskcheck_v1, { '2026-08-05': { [EVIL]: true } });
      assert.deepEqual(stored.qingchuan_milestone_v1, { ['2026-08-05||' + EVIL]: true });
      await page.click('.nav-btn[data-tab="today"]');
      assert.equal(await page.locator('#milestoneList img, #milestoneList script').count(), 0);
      assert.equal(await page.evaluate(() => window.__pwned), undefined);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });

    it('damaged records render placeholders and never throw', async () => {
      const page = await openCheck({
        storage: {
          qingchuan_tasks_v1: [null, 5, ['x'], { id: 'hw' }, { name: '没有编号' }],
          qingchuan_taskcheck_v1: { '2026-08-05': ['hw'], '2026-08-04': null, '2026-08-03': { hw: 'yes' } },
          qingchuan_shortterm_v1: [null, 'x', { name: 7 }, { date: 20260805 }],
          qingchuan_milestone_v1: { '||7': 'true' },
        },
      });
      assert.equal(await page.locator('#taskList .task').count(), 2);
      assert.equal(await counter(page), '0 / 2');
      assert.equal(await text(page, '#weekStat'), '本周完成 0/14 项 · 1 天有打卡');
      assert.equal(await page.locator('#milestoneCheckList .milestone').count(), 2);
      await page.locator('#taskList input[data-task="hw"]').click();
      assert.deepEqual((await readStorage(page)).qingchuan_taskcheck_v1['2026-08-05'], { hw: true });
      await page.click('.nav-btn[data-tab="today"]');
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  });
});
