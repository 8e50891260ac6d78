// The JSON backup round trip: export every record to a file, restore the
// sample settings, import the file again, and find every record as it was.
import assert from 'node:assert/strict';

import { addDays } from './journey.mjs';
import { sampleList } from '../../ui/src/store/sample-data.js';

function records(clock) {
  const yesterday = addDays(clock.key, -1);
  return {
    qingchuan_profile_v1: { name: '小雨', gender: '女', birthday: '2016-09-01', stage: '三年级', startDate: '2026-07-01' },
    qingchuan_schedule_v1: [
      { time: '07:30-08:00', content: '起床洗漱', emoji: '🌅', type: '休息', day: '每天' },
      { time: '08:00-09:00', content: '暑假作业', emoji: '📝', type: '学习', day: '工作日' },
    ],
    qingchuan_tasks_v1: [{ id: 'hw', name: '暑假作业', target: '≥5页', emoji: '📝' }],
    qingchuan_alarms_v1: [{ time: '21:00', content: '准备睡觉', enabled: true, repeat: 'daily' }],
    qingchuan_taskcheck_v1: { [yesterday]: { hw: true } },
    qingchuan_shortterm_v1: [{ date: yesterday, name: '读完《父与子》' }],
    qingchuan_milestone_v1: { [`${yesterday}||读完《父与子》`]: true },
    qingchuan_readingplans_v1: [{ id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: 200, startDate: '2026-07-01' }],
    qingchuan_reading_v1: [{ bookId: 'book1', date: yesterday, amount: 15 }],
  };
}

// The file's members in the order they are written, with their storage keys.
export const MEMBERS = [
  ['schedule', 'qingchuan_schedule_v1'],
  ['tasks', 'qingchuan_tasks_v1'],
  ['alarms', 'qingchuan_alarms_v1'],
  ['shortTermMilestones', 'qingchuan_shortterm_v1'],
  ['readingPlans', 'qingchuan_readingplans_v1'],
  ['profile', 'qingchuan_profile_v1'],
  ['taskCheck', 'qingchuan_taskcheck_v1'],
  ['reading', 'qingchuan_reading_v1'],
  ['milestoneDone', 'qingchuan_milestone_v1'],
];

const backupName = (clock) => `晴川历设置_小雨_${clock.key.replaceAll('-', '')}.json`;

export const backup = {
  title: 'export the JSON backup, restore the defaults, import it back',
  records,
  steps: [
    ['⬇️ 导出 writes 晴川历设置_小雨_<date>.json with every record', async (app) => {
      const clock = await app.clock();
      const saved = records(clock);
      await app.click('.nav-btn[data-tab="settings"]');
      await app.click('#exportSettings');
      const { bytes } = await app.downloaded(backupName(clock));
      const expected = { _type: 'qingchuan_settings_export', _v: 1 };
      for (const [member, key] of MEMBERS) expected[member] = saved[key];
      assert.equal(bytes.toString('utf8'), JSON.stringify(expected, null, 2));
    }],

    ['🏠 恢复默认, once confirmed, puts back the samples, clears the rest and keeps the reading log', async (app) => {
      const saved = records(await app.clock());
      await app.click('#restoreDefaults');
      assert.equal(await app.acceptDialog(),
        '恢复默认设置会把作息表、每日任务、闹钟、里程碑、档案重置为出厂值。\n打卡记录与连续打卡天数将清空，阅读记录保留。确定继续吗？');
      assert.equal(await app.acceptDialog(), '已恢复默认设置 ✅（打卡记录与连续打卡已清空，阅读记录保留）');
      const stored = await app.storage();
      assert.deepEqual(stored.qingchuan_schedule_v1, sampleList('schedule'));
      assert.deepEqual(stored.qingchuan_tasks_v1, sampleList('tasks'));
      assert.equal(stored.qingchuan_alarms_v1.length, sampleList('alarms').length);
      assert.deepEqual([stored.qingchuan_profile_v1, stored.qingchuan_taskcheck_v1, stored.qingchuan_milestone_v1], [null, {}, {}]);
      assert.deepEqual(stored.qingchuan_reading_v1, saved.qingchuan_reading_v1);
    }],

    ['⬆️ 导入 of the exported file brings every record back exactly', async (app) => {
      const clock = await app.clock();
      const { path } = await app.downloaded(backupName(clock));
      await app.chooseFile('#importFile', path);
      assert.equal(await app.acceptDialog(), '导入成功，设置与记录已更新 ✅');
      assert.deepEqual(await app.storage(), records(clock));
      assert.match(await app.text('#subTitle'), /小雨/);
      // The settings editor shows the imported routine, not the samples.
      assert.equal(await app.run(() => document.querySelectorAll('#setSchedule .sched-row').length), 2);
    }],

    ['after a restart the imported records are all there', async (app) => {
      const clock = await app.clock();
      await app.restart();
      assert.deepEqual(await app.storage(), records(clock));
      await app.click('.nav-btn[data-tab="today"]');
      assert.ok((await app.text('#tab-today')).includes('起床洗漱'));
    }],
  ],
};
