// The today tab on the built page: rows by day type, the sample data's added
// rows, the reminder button's round trip through storage and the settings
// draft, today's reminder list, and damaged records.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, readStorage, zonedTime } from '../lib/app.mjs';
import { sampleList } from '../../ui/src/store/sample-data.js';

const KEY = 'qingchuan_alarms_v1';
// A profile with a name keeps the welcome guide closed.
const PROFILE = { qingchuan_profile_v1: { name: '小雨' } };

async function slotTexts(page) {
  return page.locator('#todaySchedule .slot .txt').allTextContents();
}

async function toastTexts(page) {
  return page.locator('.toast').allTextContents();
}

describe('today tab', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  // The page loads five minutes early with the clock running, then the clock
  // stops at `time`: however slow the machine, toasts stay up while the test
  // reads them and no tick happens unless the test runs it.
  async function openAt(storage, time) {
    const at = zonedTime(time);
    const page = await app.open({ storage, time: new Date(at.getTime() - 300000) });
    await page.clock.pauseAt(at);
    return page;
  }

  it('workday rows only Monday to Friday, holiday rows only at the weekend; indexes point into the whole routine', async () => {
    const storage = {
      ...PROFILE,
      qingchuan_schedule_v1: [
        { time: '08:00-09:00', content: '上课', emoji: '🏫', type: '学习', day: '工作日' },
        { time: '09:00', content: '爬山', emoji: '⛰️', type: '运动', day: '节假日' },
        { time: '10:00', content: '喝水', emoji: '💧', type: '休息' },
        { time: '11:00', content: '午饭', emoji: '🍚', type: '休息', day: '每天' },
      ],
    };
    const days = [
      { time: '2026-08-08T09:05:00', shown: ['⛰️ 爬山', '💧 喝水', '🍚 午饭'], idx: ['1', '2', '3'] }, // Saturday
      { time: '2026-08-09T09:05:00', shown: ['⛰️ 爬山', '💧 喝水', '🍚 午饭'], idx: ['1', '2', '3'] }, // Sunday
      { time: '2026-08-10T09:05:00', shown: ['🏫 上课', '💧 喝水', '🍚 午饭'], idx: ['0', '2', '3'] }, // Monday
    ];
    for (const day of days) {
      const page = await openAt(storage, day.time);
      assert.deepEqual(await slotTexts(page), day.shown, day.time);
      assert.equal(await page.locator('#todayProgressTag').textContent(), '3 项');
      const idx = await page.locator('#todaySchedule .add-alarm-btn').evaluateAll((els) => els.map((el) => el.dataset.idx));
      assert.deepEqual(idx, day.idx);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    }
  });

  it('sample data: 12 rows, exactly 07:30, 19:30 and 21:00 added, six tasks and six reminders', async () => {
    const page = await openAt(PROFILE, '2026-08-05T06:00:00');
    assert.equal(await page.locator('#todayProgressTag').textContent(), '12 项');
    const added = await page.locator('#todaySchedule .slot:has(.add-alarm-btn.added) .time').allTextContents();
    assert.deepEqual(added, ['07:30-08:00', '19:30-20:30', '21:00']);
    const addedBtn = page.locator('.add-alarm-btn.added').first();
    assert.equal(await addedBtn.textContent(), '✓');
    assert.equal(await addedBtn.getAttribute('title'), '已加入今日提醒');
    const plainBtn = page.locator('.add-alarm-btn:not(.added)').first();
    assert.equal(await plainBtn.textContent(), '🔔');
    assert.equal(await plainBtn.getAttribute('title'), '加入今日提醒');

    assert.equal(await page.locator('#todayTaskTag').textContent(), '6 项');
    const tasks = await page.locator('#todayTasks .task').evaluateAll((els) =>
      els.map((el) => [el.querySelector('.emoji').textContent, el.querySelector('.name').textContent, el.querySelector('.target').textContent]),
    );
    assert.deepEqual(tasks[0], ['📝', '暑假作业', '目标：≥5页']);
    assert.equal(tasks.length, 6);
    assert.equal(await page.locator('#todayAlarmTag').textContent(), '6 项');
    // Nothing is written by showing the tab.
    assert.deepEqual(Object.keys(await readStorage(page)).filter((k) => k.startsWith('qingchuan_') && k !== 'qingchuan_profile_v1'), []);
    await page.context().close();
  });

  it('the bell adds the row as a compactly stored alarm, the tick removes it, and a restart keeps the state', async () => {
    const page = await openAt(PROFILE, '2026-08-05T09:05:00');
    const row = page.locator('#todaySchedule .slot', { hasText: '户外运动（跳绳/骑车/球类）' });
    await row.locator('.add-alarm-btn').click();

    const added = { time: '10:00', content: '户外运动（跳绳/骑车/球类）', enabled: true, repeat: 'daily' };
    const rawText = await page.evaluate((key) => localStorage.getItem(key), KEY);
    assert.equal(rawText, JSON.stringify([...sampleList('alarms'), added]));
    assert.ok((await toastTexts(page)).includes('已加入今日提醒'));
    assert.equal(await row.locator('.add-alarm-btn').textContent(), '✓');
    assert.equal(await page.locator('#todayAlarmTag').textContent(), '7 项');
    assert.ok((await page.locator('#todayAlarms .a-content').allTextContents()).includes('户外运动（跳绳/骑车/球类）'));

    await page.reload();
    assert.equal(await row.locator('.add-alarm-btn').textContent(), '✓');
    await row.locator('.add-alarm-btn').click();
    assert.deepEqual((await readStorage(page))[KEY], sampleList('alarms'));
    assert.ok((await toastTexts(page)).includes('已移除该提醒'));
    assert.equal(await row.locator('.add-alarm-btn').textContent(), '🔔');
    assert.equal(await page.locator('#todayAlarmTag').textContent(), '6 项');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('a redraw of the routine replaces only the rows that changed: a 🔔, a row deleted, a row added', async () => {
    const page = await openAt(PROFILE, '2026-08-05T09:05:00');
    // Rows on screen are marked on their elements; a redraw that keeps an
    // element keeps its mark.
    const markRows = () => page.evaluate(() => {
      for (const slot of document.querySelectorAll('#todaySchedule .slot')) slot.kept = true;
    });
    const newRows = () => page.evaluate(() =>
      [...document.querySelectorAll('#todaySchedule .slot')].filter((slot) => !slot.kept).map((slot) => slot.querySelector('.txt').textContent));
    const sample = sampleList('schedule').map((row) => `${row.emoji} ${row.content}`);
    const steps = [
      ['🔔 on one row', async () => page.locator('#todaySchedule .slot', { hasText: '户外运动' }).locator('.add-alarm-btn').click(),
        sample, ['💪 户外运动（跳绳/骑车/球类）']],
      ['the fourth row deleted in the settings', async () => {
        await page.click('.nav-btn[data-tab="settings"]');
        await page.click('#setSchedule .sched-row >> nth=3 >> .del');
        await page.click('#saveSettings');
        await page.click('.nav-btn[data-tab="today"]');
        // The rows after it point at the routine by their index, which moves.
      }, sample.filter((_, i) => i !== 3), sample.slice(4)],
      ['a row added in the settings', async () => {
        await page.click('.nav-btn[data-tab="settings"]');
        await page.click('#addScheduleRow');
        await page.fill('#setSchedule .sched-row >> nth=-1 >> .s-content', '散步');
        await page.click('#saveSettings');
        await page.click('.nav-btn[data-tab="today"]');
      }, [...sample.filter((_, i) => i !== 3), '📌 散步'], ['📌 散步']],
    ];
    for (const [name, act, shown, replaced] of steps) {
      await markRows();
      await act();
      assert.deepEqual(await slotTexts(page), shown, name);
      assert.deepEqual(await newRows(page), replaced, name);
    }
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('a weekday row on a Monday becomes a weekday alarm; a row sharing only the start time removes that alarm', async () => {
    const storage = {
      ...PROFILE,
      qingchuan_schedule_v1: [
        { time: '08:00-09:00', content: '上课', emoji: '🏫', type: '学习', day: '工作日' },
        { time: '07:30-08:00', content: '早饭', emoji: '🍞', type: '休息' },
      ],
    };
    const page = await openAt(storage, '2026-08-10T06:00:00');
    await page.locator('.add-alarm-btn[data-idx="0"]').click();
    assert.deepEqual((await readStorage(page))[KEY].at(-1), { time: '08:00', content: '上课', enabled: true, repeat: 'weekday' });
    // The sample alarm 07:30 起床晨读 shares only the start time with 早饭.
    assert.equal(await page.locator('.add-alarm-btn[data-idx="1"]').textContent(), '✓');
    await page.locator('.add-alarm-btn[data-idx="1"]').click();
    const contents = (await readStorage(page))[KEY].map((a) => a.content);
    assert.ok(!contents.includes('起床晨读'));
    assert.ok(contents.includes('上课'));
    await page.context().close();
  });

  it('a reminder added while an unsaved settings draft is open survives "保存设置"; one removed stays removed', async () => {
    const page = await openAt(PROFILE, '2026-08-05T09:05:00');
    await page.locator('.nav-btn[data-tab="settings"]').click();
    await page.locator('.nav-btn[data-tab="today"]').click();
    await page.locator('#todaySchedule .slot', { hasText: '休息、吃水果' }).locator('.add-alarm-btn').click();
    await page.locator('#todaySchedule .slot', { hasText: '睡觉' }).locator('.add-alarm-btn').click();
    await page.locator('.nav-btn[data-tab="settings"]').click();
    await page.locator('#saveSettings').click();
    const alarms = (await readStorage(page))[KEY];
    assert.deepEqual(alarms.at(-1), { time: '09:30', content: '休息、吃水果', enabled: true, repeat: 'daily' });
    assert.ok(!alarms.some((a) => a.content === '睡觉'));
    assert.equal(alarms.length, 6);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('at 10:29:40: the 10:29 row is now, 10:30 has no state, and the next line counts 1 minute', async () => {
    const storage = {
      ...PROFILE,
      [KEY]: [
        { time: '10:30', content: '户外运动', enabled: true, repeat: 'daily' },
        { time: '10:29', content: '喝水', enabled: true, repeat: 'daily' },
        { time: '07:30', content: '起床', enabled: true, repeat: 'daily' },
        { time: '08:00', content: '关掉的', enabled: false, repeat: 'daily' },
      ],
    };
    // Opening the tab again draws the list at exactly 10:29:40.
    const page = await openAt(storage, '2026-08-05T10:29:40');
    await page.locator('.nav-btn[data-tab="check"]').click();
    await page.locator('.nav-btn[data-tab="today"]').click();
    const items = page.locator('#todayAlarms .alarm-item');
    const rows = await items.evaluateAll((els) =>
      els.map((el) => [el.className, el.querySelector('.a-time').textContent, el.querySelector('.a-state').textContent]),
    );
    assert.deepEqual(rows, [
      ['alarm-item passed', '07:30', ''],
      ['alarm-item now', '10:29', '现在'],
      ['alarm-item', '10:30', ''],
    ]);
    assert.equal(await items.nth(0).locator('.a-done-ic').getAttribute('aria-label'), '已过');
    assert.equal(await page.locator('#todayAlarms .alarm-next').textContent(), '🔔 距离下一次提醒：户外运动 还有 1 分钟');
    assert.equal(await page.locator('#todayAlarms .next-hl').textContent(), '户外运动');
    assert.equal(await page.locator('#todayAlarmTag').textContent(), '3 项');
    await page.context().close();
  });

  it('no reminder due today: the empty line and 0 项', async () => {
    const storage = { ...PROFILE, [KEY]: [{ time: '08:00', content: '上课', enabled: true, repeat: 'weekday' }] };
    const page = await openAt(storage, '2026-08-08T09:05:00');
    assert.equal(await page.locator('#todayAlarms').textContent(), '今天没有启用的提醒');
    assert.equal(await page.locator('#todayAlarms .alarm-empty').count(), 1);
    assert.equal(await page.locator('#todayAlarmTag').textContent(), '0 项');
    await page.context().close();
  });

  it('damaged rows, tasks and alarms render with placeholders, record text stays text, and a row without time does nothing', async () => {
    const storage = {
      ...PROFILE,
      qingchuan_schedule_v1: [null, 5, ['x'], { time: 7, content: { a: 1 }, emoji: [], type: 3 }, { time: '09:00', content: '<img src=x onerror="window.__hit=1">' }],
      qingchuan_tasks_v1: [null, { name: '<b>粗</b>', target: 3 }, 'x'],
      [KEY]: [null, { time: 930, content: '<i>斜</i>' }, { time: '09:30', content: { x: 1 }, repeat: ['once'] }],
    };
    const page = await openAt(storage, '2026-08-05T09:05:00');
    assert.equal(await page.locator('#todayProgressTag').textContent(), '5 项');
    const texts = await slotTexts(page);
    assert.deepEqual(texts.slice(0, 4), ['📌 ', '📌 ', '📌 ', '📌 ']);
    assert.equal(texts[4], '📌 <img src=x onerror="window.__hit=1">');
    assert.equal(await page.locator('#todaySchedule img').count(), 0);
    const pill = page.locator('#todaySchedule .slot .type').first();
    assert.equal(await pill.evaluate((el) => getComputedStyle(el).color), 'rgb(148, 163, 184)');

    assert.equal(await page.locator('#todayTaskTag').textContent(), '3 项');
    const tasks = await page.locator('#todayTasks .task').evaluateAll((els) => els.map((el) => el.textContent.replace(/\s+/g, ' ').trim()));
    assert.deepEqual(tasks, ['✅ 目标：', '✅ <b>粗</b>目标：3', '✅ 目标：']);
    assert.equal(await page.locator('#todayTasks b').count(), 0);

    assert.deepEqual(await page.locator('#todayAlarms .a-content').allTextContents(), ['', '', '<i>斜</i>']);
    assert.equal(await page.locator('#todayAlarms i').count(), 0);

    const before = await page.evaluate((key) => localStorage.getItem(key), KEY);
    await page.locator('.add-alarm-btn[data-idx="0"]').click();
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), KEY), before);
    assert.deepEqual(await toastTexts(page), []);
    assert.equal(await page.evaluate(() => window.__hit), undefined);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});
