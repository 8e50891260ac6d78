// Daily use: ticking the day's tasks on the check tab updates the week's
// figures and the streak; a reading entry recorded on the reading tab comes
// out of the CSV export as a file in the downloads folder, byte for byte.
import assert from 'node:assert/strict';

import { addDays } from './journey.mjs';

const TASKS = [
  { id: 'hw', name: '暑假作业', target: '≥5页', emoji: '📝' },
  { id: 'math', name: '口算', target: '1页', emoji: '🔢' },
  { id: 'read', name: '阅读', target: '≥30分钟', emoji: '📖' },
];
const BOOK = { id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: 200, startDate: '2026-01-01' };

export const checkAndReading = {
  title: 'check-ins, the week and the streak; reading and its CSV',
  records: (clock) => ({
    qingchuan_profile_v1: { name: '小雨' },
    qingchuan_tasks_v1: TASKS,
    qingchuan_shortterm_v1: [],
    qingchuan_taskcheck_v1: {
      [addDays(clock.key, -1)]: { hw: true },
      [addDays(clock.key, -2)]: { hw: true, math: true },
    },
    qingchuan_readingplans_v1: [BOOK],
    qingchuan_reading_v1: [{ bookId: 'book1', date: addDays(clock.key, -3), amount: 12 }],
  }),
  steps: [
    ['ticking all three tasks today: today 100%, the week\'s figures and a three-day streak', async (app) => {
      const today = await app.clock();
      await app.click('.nav-btn[data-tab="check"]');
      for (const task of TASKS) await app.click(`#taskList input[data-task="${task.id}"]`);

      // Days before Monday belong to last week and do not count.
      const inWeek = (daysBack) => today.weekday >= daysBack;
      const done = 3 + (inWeek(1) ? 1 : 0) + (inWeek(2) ? 2 : 0);
      const days = 1 + (inWeek(1) ? 1 : 0) + (inWeek(2) ? 1 : 0);
      assert.equal(await app.text('#weekStat'), `本周完成 ${done}/21 项 · ${days} 天有打卡`);
      assert.equal(await app.text('#weekRate'), `${Math.round((done * 100) / 21)}%`);
      assert.equal(await app.text('#weekDays .wd-cell.today .wd-pct'), '100%');
      assert.equal(await app.text('#streakBox'), '🔥 连续打卡 3 天');
      assert.deepEqual((await app.storage()).qingchuan_taskcheck_v1[today.key], { hw: true, math: true, read: true });
    }],

    ['a reading entry recorded today is exported as 阅读记录_<UTC date>.csv with a BOM, newest first', async (app) => {
      const today = await app.clock();
      await app.click('.nav-btn[data-tab="read"]');
      assert.equal(await app.run(() => document.getElementById('readDate').value), today.key);
      await app.click('#readBook option[value="book1"]');
      assert.equal(await app.run(() => document.getElementById('readBook').value), 'book1');
      await app.type('#readAmount', '15');
      await app.click('#readForm button[type="submit"]');
      assert.deepEqual((await app.storage()).qingchuan_reading_v1, [
        { bookId: 'book1', date: addDays(today.key, -3), amount: 12 },
        { bookId: 'book1', date: today.key, amount: 15 },
      ]);

      await app.click('#exportReadLog');
      const name = `阅读记录_${(await app.clock()).utcKey}.csv`;
      const { bytes } = await app.downloaded(name);
      assert.deepEqual(bytes, Buffer.from('\uFEFF' + [
        '"日期","书名","计量","当日进度"',
        `"${today.key}","父与子","页","15"`,
        `"${addDays(today.key, -3)}","父与子","页","12"`,
      ].join('\n'), 'utf8'));
      assert.deepEqual(await app.downloads(), [name]);
    }],
  ],
};
