// Daily use on the real host: ticking the day's tasks on the check tab updates
// the week's figures and the streak; a reading entry recorded on the reading
// tab comes out of the CSV export as a file in ~/Downloads, byte for byte.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

import { startJourney, waitFor } from './lib/journey.mjs';

const TASKS = [
  { id: 'hw', name: '暑假作业', target: '≥5页', emoji: '📝' },
  { id: 'math', name: '口算', target: '1页', emoji: '🔢' },
  { id: 'read', name: '阅读', target: '≥30分钟', emoji: '📖' },
];
const BOOK = { id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: 200, startDate: '2026-01-01' };

/** The date key `n` days after `key` (calendar days, no time of day involved). */
function addDays(key, n) {
  const date = new Date(`${key}T00:00:00Z`);
  date.setUTCDate(date.getUTCDate() + n);
  return date.toISOString().slice(0, 10);
}

describe('journey: check-ins, the week and the streak; reading and its CSV', () => {
  let journey;
  let today;
  before(async () => {
    journey = await startJourney();
    const host = await journey.start();
    today = await host.clock();
    await host.seed({
      qingchuan_profile_v1: { name: '小雨' },
      qingchuan_tasks_v1: TASKS,
      qingchuan_shortterm_v1: [],
      qingchuan_taskcheck_v1: {
        [addDays(today.key, -1)]: { hw: true },
        [addDays(today.key, -2)]: { hw: true, math: true },
      },
      qingchuan_readingplans_v1: [BOOK],
      qingchuan_reading_v1: [{ bookId: 'book1', date: addDays(today.key, -3), amount: 12 }],
    });
  });
  after(async () => {
    await journey?.stop();
  });

  test('ticking all three tasks today: today 100%, the week\'s figures and a three-day streak', async () => {
    const host = journey.host;
    await host.click('.nav-btn[data-tab="check"]');
    for (const task of TASKS) await host.click(`#taskList input[data-task="${task.id}"]`);

    // Days before Monday belong to last week and do not count.
    const inWeek = (daysBack) => today.weekday >= daysBack;
    const done = 3 + (inWeek(1) ? 1 : 0) + (inWeek(2) ? 2 : 0);
    const days = 1 + (inWeek(1) ? 1 : 0) + (inWeek(2) ? 1 : 0);
    assert.equal(await host.text('#weekStat'), `本周完成 ${done}/21 项 · ${days} 天有打卡`);
    assert.equal(await host.text('#weekRate'), `${Math.round((done * 100) / 21)}%`);
    assert.equal(await host.text('#weekDays .wd-cell.today .wd-pct'), '100%');
    assert.equal(await host.text('#streakBox'), '🔥 连续打卡 3 天');
    assert.deepEqual((await host.storage()).qingchuan_taskcheck_v1[today.key], { hw: true, math: true, read: true });
  });

  test('a reading entry recorded today is exported as 阅读记录_<UTC date>.csv with a BOM, newest first', async () => {
    const host = journey.host;
    await host.click('.nav-btn[data-tab="read"]');
    assert.equal(await host.execute('return document.getElementById("readDate").value'), today.key);
    await host.click('#readBook option[value="book1"]');
    assert.equal(await host.execute('return document.getElementById("readBook").value'), 'book1');
    await host.type('#readAmount', '15');
    await host.click('#readForm button[type="submit"]');
    assert.deepEqual((await host.storage()).qingchuan_reading_v1, [
      { bookId: 'book1', date: addDays(today.key, -3), amount: 12 },
      { bookId: 'book1', date: today.key, amount: 15 },
    ]);

    await host.click('#exportReadLog');
    const stamp = (await host.clock()).utcKey;
    const file = join(journey.downloads, `阅读记录_${stamp}.csv`);
    const expected = Buffer.from('\uFEFF' + [
      '"日期","书名","计量","当日进度"',
      `"${today.key}","父与子","页","15"`,
      `"${addDays(today.key, -3)}","父与子","页","12"`,
    ].join('\n'), 'utf8');
    // The download is written, then renamed into place: wait for the whole file.
    const bytes = await waitFor(`${file}`, () => existsSync(file) && readFileSync(file).length === expected.length &&
      readFileSync(file), 15000, 100);
    assert.deepEqual(bytes, expected);
    assert.deepEqual(readdirSync(journey.downloads), [`阅读记录_${stamp}.csv`]);
  });
});
