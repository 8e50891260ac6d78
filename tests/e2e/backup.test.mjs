// The JSON backup in the browser: the exported file, importing it back, the
// edge cases of the merge, refused files, and restore defaults. Every case
// checks the stored records, since the backup's whole job is the data.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { startApp, readStorage, answerDialogs } from '../lib/app.mjs';

const KEY = {
  schedule: 'qingchuan_schedule_v1',
  tasks: 'qingchuan_tasks_v1',
  alarms: 'qingchuan_alarms_v1',
  taskCheck: 'qingchuan_taskcheck_v1',
  reading: 'qingchuan_reading_v1',
  milestoneDone: 'qingchuan_milestone_v1',
  shortTermMilestones: 'qingchuan_shortterm_v1',
  readingPlans: 'qingchuan_readingplans_v1',
  profile: 'qingchuan_profile_v1',
};
const ORDER = ['_type', '_v', 'schedule', 'tasks', 'alarms', 'shortTermMilestones', 'readingPlans', 'profile', 'taskCheck', 'reading', 'milestoneDone'];

// A filled planner: a finished book (negative total), an older bare-date key
// among the achievements, a workday-only routine row.
const RECORDS = {
  schedule: [
    { time: '07:30-08:00', content: '起床', emoji: '🌅', type: '休息', day: '工作日' },
    { time: '21:00', content: '睡觉', emoji: '🛌', type: '休息' },
  ],
  tasks: [{ id: 'hw', name: '暑假作业', target: '≥5页', emoji: '📝' }, { id: 't1785900000000', name: '跳绳', target: '200下', emoji: '✅' }],
  alarms: [{ time: '07:30', content: '起床', enabled: false, repeat: 'weekday' }],
  taskCheck: { '2026-08-04': { hw: true, t1785900000000: false }, '2026-08-05': { hw: true } },
  reading: [{ bookId: 'book1', date: '2026-08-04', amount: 200 }],
  milestoneDone: { '2026-08-15||暑假作业完成50%': true, '2026-08-25': true },
  shortTermMilestones: [{ date: '2026-08-15', name: '暑假作业完成50%' }],
  readingPlans: [{ id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: -200, startDate: '2026-08-01', finishDate: '2026-08-04' }],
  profile: { name: '小雨', gender: '女', birthday: '2018-03-02', stage: '二年级升三年级', startDate: '2026-08-01' },
};

function storageOf(records) {
  return Object.fromEntries(Object.entries(records).map(([name, value]) => [KEY[name], value]));
}

/** The nine records as stored (parsed), by record name. */
async function storedRecords(page) {
  const stored = await readStorage(page);
  return Object.fromEntries(Object.entries(KEY).map(([name, key]) => [name, stored[key]]));
}

// Clicks through script: the welcome guide may cover the page when no profile is stored.
async function press(page, id) {
  await page.locator('#' + id).evaluate((button) => button.click());
}

/** Chooses a file with the given text for import; returns the message shown. */
async function importText(page, text, name = 'backup.json') {
  const dialog = page.waitForEvent('dialog');
  await page.setInputFiles('#importFile', { name, mimeType: 'application/json', buffer: Buffer.from(text) });
  const shown = await dialog;
  const message = shown.message();
  await shown.accept();
  return message;
}

async function exportFile(page) {
  const download = page.waitForEvent('download');
  await press(page, 'exportSettings');
  const file = await download;
  return { name: file.suggestedFilename(), text: await readFile(await file.path(), 'utf8') };
}

describe('backup and restore', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  it('exports eleven members in order under the name and date, with profile null when there is none', async () => {
    const page = await app.open({ time: '2026-08-05T23:30:00' });
    const { name, text } = await exportFile(page);
    assert.equal(name, '晴川历设置_我_20260805.json');
    const file = JSON.parse(text);
    assert.deepEqual(Object.keys(file), ORDER);
    assert.equal(file._type, 'qingchuan_settings_export');
    assert.equal(file._v, 1);
    assert.equal(file.profile, null);
    assert.equal(file.schedule.length, 12);
    assert.equal(text, JSON.stringify(file, null, 2));
    assert.equal(await page.locator('.toast').last().textContent(), '已导出 晴川历设置_我_20260805.json，已保存到浏览器下载目录');
    await page.context().close();
  });

  it('importing the exported file restores exactly the exported records', async () => {
    const source = await app.open({ storage: storageOf(RECORDS) });
    const exported = await exportFile(source);
    assert.equal(exported.name, '晴川历设置_小雨_20260805.json');
    await source.context().close();

    const other = { ...storageOf({ schedule: [], tasks: [], readingPlans: [], alarms: [], profile: { name: '别人' } }), undefined: '"cool"' };
    const page = await app.open({ storage: other });
    assert.equal(await importText(page, exported.text), '导入成功，设置与记录已更新 ✅');
    assert.deepEqual(await storedRecords(page), RECORDS);
    assert.equal((await readStorage(page)).undefined, 'cool');
    assert.equal(await page.$eval('#importFile', (input) => input.value), '');
    // The state took the file too: a second export gives the same text.
    const again = await exportFile(page);
    assert.equal(again.text, exported.text);
    await page.reload();
    assert.deepEqual(await storedRecords(page), RECORDS);
    await page.context().close();
  });

  const merges = [
    {
      name: 'a file with only an empty routine keeps tasks, milestones, plans and profile',
      file: { schedule: [] },
      expected: { ...RECORDS, schedule: [], alarms: [], taskCheck: {}, reading: [], milestoneDone: {} },
    },
    {
      name: 'a file holding a list keeps the settings and the profile and empties the histories',
      file: [{ schedule: [] }],
      expected: { ...RECORDS, alarms: [], taskCheck: {}, reading: [], milestoneDone: {} },
    },
    {
      name: 'profile null clears the profile',
      file: { profile: null },
      expected: { ...RECORDS, profile: null, alarms: [], taskCheck: {}, reading: [], milestoneDone: {} },
    },
    {
      name: 'alarms are normalised',
      file: { alarms: [{ time: '08:00', enabled: 0, note: 'x' }, null] },
      expected: {
        ...RECORDS,
        alarms: [{ time: '08:00', content: '', enabled: true, repeat: 'daily' }, { time: '', content: '', enabled: true, repeat: 'daily' }],
        taskCheck: {},
        reading: [],
        milestoneDone: {},
      },
    },
  ];
  for (const c of merges) {
    it(c.name, async () => {
      const page = await app.open({ storage: storageOf(RECORDS) });
      assert.equal(await importText(page, JSON.stringify(c.file)), '导入成功，设置与记录已更新 ✅');
      assert.deepEqual(await storedRecords(page), c.expected);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }

  const refused = [
    { name: 'text that is not JSON', text: '{"schedule": [' },
    { name: 'a JSON number', text: '42', message: '导入失败：文件格式不正确' },
    { name: 'JSON null', text: 'null', message: '导入失败：文件格式不正确' },
    { name: 'an empty file', text: '' },
  ];
  for (const c of refused) {
    it(`refuses ${c.name} and changes nothing`, async () => {
      const page = await app.open({ storage: storageOf(RECORDS) });
      await page.click('.nav-btn[data-tab="settings"]');
      await page.fill('#setTasks [data-tfield="name"]', '没保存的改动');
      const before = await readStorage(page);
      const parserMessage = await page.evaluate((text) => {
        try {
          JSON.parse(text);
        } catch (error) {
          return error.message;
        }
        return null;
      }, c.text);
      const message = await importText(page, c.text);
      assert.equal(message, c.message ?? '导入失败：' + parserMessage);
      assert.deepEqual(await readStorage(page), before);
      assert.equal(await page.$eval('#importFile', (input) => input.value), '');
      // The settings draft was not thrown away either.
      assert.equal(await page.inputValue('#setTasks [data-tfield="name"]'), '没保存的改动');
      await page.context().close();
    });
  }

  it('a file too large for storage replaces nothing and says so', async () => {
    const page = await app.open({ storage: storageOf(RECORDS) });
    const before = await readStorage(page);
    // The early members fit; the reading log alone is beyond the storage quota.
    const huge = { schedule: [], tasks: [], reading: [{ bookId: 'book1', date: '2026-08-05', amount: 1, note: 'x'.repeat(6_000_000) }] };
    assert.equal(await importText(page, JSON.stringify(huge)), '导入失败：存储空间不足，数据未导入，原有数据保持不变');
    assert.deepEqual(await readStorage(page), before);
    // The state was not replaced either: an export still gives the old records.
    const { _type, _v, ...exported } = JSON.parse((await exportFile(page)).text);
    assert.deepEqual(exported, RECORDS);
    await page.context().close();
  });

  it('the same file can be chosen twice in a row', async () => {
    const page = await app.open({ storage: storageOf(RECORDS) });
    const text = JSON.stringify({ tasks: [{ id: 'a', name: '一', target: '', emoji: '' }] });
    assert.equal(await importText(page, text), '导入成功，设置与记录已更新 ✅');
    assert.equal(await importText(page, text), '导入成功，设置与记录已更新 ✅');
    assert.deepEqual((await storedRecords(page)).tasks, [{ id: 'a', name: '一', target: '', emoji: '' }]);
    await page.context().close();
  });

  describe('restore defaults', () => {
    const reading = Array.from({ length: 10 }, (_, i) => ({ bookId: 'book1', date: `2026-08-0${(i % 5) + 1}`, amount: i + 1 }));
    const storage = { ...storageOf({ ...RECORDS, reading }), undefined: '"hi"' };

    it('asks first and changes nothing when cancelled', async () => {
      const page = await app.open({ storage });
      const dialogs = answerDialogs(page, { accept: false });
      await press(page, 'restoreDefaults');
      assert.deepEqual(dialogs, [
        '恢复默认设置会把作息表、每日任务、闹钟、里程碑、档案重置为出厂值。\n打卡记录与连续打卡天数将清空，阅读记录保留。确定继续吗？',
      ]);
      assert.deepEqual(await storedRecords(page), { ...RECORDS, reading });
      await page.context().close();
    });

    it('puts back the sample settings, clears profile, check-ins and achievements, and keeps the reading log and theme', async () => {
      const page = await app.open({ storage });
      const dialogs = answerDialogs(page, { accept: true });
      await press(page, 'restoreDefaults');
      await page.waitForFunction(() => localStorage.getItem('qingchuan_profile_v1') === 'null');
      assert.equal(dialogs[1], '已恢复默认设置 ✅（打卡记录与连续打卡已清空，阅读记录保留）');
      const stored = await storedRecords(page);
      assert.equal(stored.schedule.length, 12);
      assert.equal(stored.tasks.length, 6);
      assert.equal(stored.alarms.length, 6);
      assert.deepEqual(stored.shortTermMilestones.map((m) => Object.keys(m)), [['date', 'name'], ['date', 'name'], ['date', 'name']]);
      assert.deepEqual(stored.readingPlans.map((p) => [p.id, p.total, 'finishDate' in p]), [['book1', 200, false], ['book2', 40, false]]);
      assert.deepEqual([stored.profile, stored.taskCheck, stored.milestoneDone], [null, {}, {}]);
      assert.deepEqual(stored.reading, reading);
      assert.equal((await readStorage(page)).undefined, 'hi');
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  });
});
