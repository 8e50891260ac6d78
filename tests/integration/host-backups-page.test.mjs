// The page's automatic backups on the real executable: a change brings one
// backup within the interval (shortened by the host's test option) and no
// change brings none, an import leaves a backup of the data before it, a
// damaged file is listed as unreadable while another backup restores from the
// list, the last change before closing is in the backup written at closing,
// and with the web view's storage gone the next start offers the newest
// backup and brings every record back. Each test stores the records it starts
// from. The host waits on the wall clock here: it offers no other way to move
// the page's time.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { isDeepStrictEqual } from 'node:util';
import { setTimeout as delay } from 'node:timers/promises';

import { HostSession, isRunning, makeHome, requirePrerequisites, runHost, startDesktop, waitFor } from './lib/host-session.mjs';
import { Window } from './lib/journey.mjs';
import { MEMBERS } from '../journeys/backup.mjs';

const NAME = /^qingchuan-backup-(\d{4})(\d\d)(\d\d)-(\d\d)(\d\d)(\d\d)(-\d+)?\.json$/;
const INTERVAL_S = 2;
// Long enough for a backup that should not come: a timer started when it
// should not have been fires one interval after the moment watched.
const QUIET_MS = 1.5 * INTERVAL_S * 1000;
// What the host logs when its window closed with an alarm on.
const IN_BACKGROUND = 'reminders go on in the background';

// Both profiles have every field the profile card shows: a field the profile
// lacks keeps what it showed before a restore or an import, which the host
// takes for an unsaved edit and asks about at closing.
const RECORDS = {
  qingchuan_schedule_v1: [{ time: '07:30-08:00', content: '起床洗漱', emoji: '🌅', type: '休息', day: '每天' }],
  qingchuan_tasks_v1: [{ id: 'hw', name: '暑假作业', target: '≥5页', emoji: '📝' }, { id: 'read', name: '阅读', target: '≥30分钟', emoji: '📖' }],
  // Switched off, so that closing the window ends the host rather than leaving it reminding.
  qingchuan_alarms_v1: [{ time: '21:00', content: '准备睡觉', enabled: false, repeat: 'daily' }],
  qingchuan_shortterm_v1: [{ date: '2026-08-15', name: '暑假作业完成50%' }],
  qingchuan_readingplans_v1: [{ id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: 200, startDate: '2026-07-01' }],
  qingchuan_profile_v1: { name: '小雨', gender: '女', birthday: '2016-05-04', stage: '三年级', startDate: '2026-07-01' },
  qingchuan_taskcheck_v1: { '2026-07-30': { hw: true } },
  qingchuan_reading_v1: [{ bookId: 'book1', date: '2026-07-30', amount: 15 }],
  qingchuan_milestone_v1: {},
};
const OLDER = {
  ...RECORDS,
  qingchuan_tasks_v1: [{ id: 'math', name: '口算', target: '1页', emoji: '🔢' }],
  qingchuan_taskcheck_v1: { '2026-07-01': { math: true } },
  qingchuan_profile_v1: { name: '小川', gender: '男', birthday: '2017-03-02', stage: '二年级', startDate: '2026-06-28' },
  qingchuan_reading_v1: [],
};

/** The backup text the page writes of stored records (keyed by storage key). */
function backupOf(stored) {
  const backup = { _type: 'qingchuan_settings_export', _v: 1 };
  for (const [member, key] of MEMBERS) backup[member] = stored[key];
  return JSON.stringify(backup, null, 2);
}
const pad = (n) => String(n).padStart(2, '0');
/** The backup name of a local date and time. */
const nameAt = (date) => `qingchuan-backup-${date.getFullYear()}${pad(date.getMonth() + 1)}${pad(date.getDate())}-` +
  `${pad(date.getHours())}${pad(date.getMinutes())}${pad(date.getSeconds())}.json`;
/** The list's text of a backup's local date and time: "2026-08-05 周三 10:10:10". */
const timeText = (date) => `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())} ` +
  `周${'日一二三四五六'[date.getDay()]} ${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())}`;
/** A whole second `hours` ago: of the last day, whose backups the host keeps. */
const hoursAgo = (hours) => new Date(Math.floor(Date.now() / 1000) * 1000 - hours * 3600_000);
/** The local date and time a backup's name gives. */
function dateOf(name) {
  const [, year, month, day, hh, mm, ss] = NAME.exec(name).map(Number);
  return new Date(year, month - 1, day, hh, mm, ss);
}

/** The nine stored records of a page's storage. */
const recordsOf = (stored) => Object.fromEntries(MEMBERS.map(([, key]) => [key, stored[key]]));

describe('the page\'s automatic backups in the desktop host', () => {
  let home;
  let desktop;
  let profile;
  let folder;

  before(async () => {
    requirePrerequisites();
    home = makeHome();
    desktop = await startDesktop(home);
    profile = join(home.data, 'com.qingchuan.app');
    folder = join(profile, 'backups');
  });

  after(async () => {
    await desktop?.stop();
    home?.remove();
  });

  const backups = () => (existsSync(folder) ? readdirSync(folder).filter((name) => NAME.test(name)).sort() : []);
  const text = (name) => readFileSync(join(folder, name), 'utf8');
  // WebDriver hands back objects with their members in an order of its own,
  // so backups are compared parsed.
  const parsed = (name) => JSON.parse(text(name));
  const holds = (name, stored) => isDeepStrictEqual(parsed(name), JSON.parse(backupOf(stored)));
  /** Deletes the app's data folder but its backups: the web view's storage and the host's copies of it. */
  function loseStorage() {
    for (const entry of readdirSync(profile)) {
      if (entry !== 'backups') rmSync(join(profile, entry), { recursive: true, force: true });
    }
  }

  /**
   * Starts the host; when `run` ends, closes its window as a user does and
   * waits for the host to end by itself, after the backup it asks the page for
   * at closing. A host that goes on in the background because an alarm is on
   * (the sample data's are) is ended with --quit. A host that neither ends nor
   * goes on in the background fails the test, after it was ended.
   */
  async function withHost(options, run) {
    const page = new Window(await HostSession.start(desktop, options));
    const pid = page.session.hostPid;
    let result;
    let stuck;
    try {
      result = await run(page);
    } finally {
      await page.session.closeWindow().catch(() => {});
      stuck = await waitFor('the host to end after closing its window',
        () => !isRunning(pid) || page.session.log().includes(IN_BACKGROUND), 15000).then(() => null, (error) => error);
      if (isRunning(pid)) runHost(desktop.env, ['--quit']);
      await page.close();
    }
    if (stuck) throw stuck;
    return result;
  }

  async function tick(page, task) {
    await page.click('.nav-btn[data-tab="check"]');
    await page.click(`#taskList input[data-task="${task}"]`);
  }

  const shortened = { args: [`--backup-interval-seconds=${INTERVAL_S}`] };

  test('a change brings one backup within the interval, several changes share it, and no change brings none', async () => {
    await withHost(shortened, async (page) => {
      await page.seed(RECORDS);
      await delay(QUIET_MS);
      assert.deepEqual(backups(), [], 'records stored without a change');

      await tick(page, 'hw');
      await tick(page, 'read');
      const [written] = await waitFor('a backup', () => backups().length > 0 && backups(), (INTERVAL_S + 8) * 1000);
      assert.deepEqual(parsed(written), JSON.parse(backupOf(await page.storage())));
      assert.deepEqual(parsed(written).taskCheck[(await page.clock()).key], { hw: true, read: true });

      await delay(QUIET_MS);
      assert.deepEqual(backups(), [written], 'no change, no new backup');
    });
  });

  // At the usual interval a change just made is in no backup but the one
  // written right before the data is replaced.
  test('an import leaves a backup of the data it replaced', async () => {
    await withHost({}, async (page) => {
      await page.seed(RECORDS);
      await tick(page, 'hw');
      const replaced = await page.storage();
      const before = backups();
      const file = join(home.root, 'import.json');
      writeFileSync(file, backupOf(OLDER));
      await page.click('.nav-btn[data-tab="settings"]');
      const input = await page.find('#importFile');
      await page.command('POST', `/element/${input}/value`, { text: file });
      assert.equal(await page.acceptDialog(), '导入成功，设置与记录已更新 ✅');
      assert.deepEqual(recordsOf(await page.storage()), OLDER);
      const added = backups().filter((name) => !before.includes(name));
      assert.equal(added.length, 1);
      assert.ok(holds(added[0], replaced), 'the backup holds the replaced data');
    });
  });

  test('a damaged file is listed as unreadable; another backup restores from the list', async () => {
    const [damaged, good] = [hoursAgo(2), hoursAgo(3)];
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, nameAt(damaged)), backupOf(RECORDS).slice(0, 200));
    writeFileSync(join(folder, nameAt(good)), backupOf(RECORDS));
    await withHost({}, async (page) => {
      await page.seed(OLDER);
      await tick(page, 'math');
      const replaced = await page.storage();
      await page.click('.nav-btn[data-tab="settings"]');
      const rows = () => page.execute(`return [...document.querySelectorAll('#backupArea .backup-item')].map((row) => [
        row.querySelector('.backup-when').textContent, row.querySelector('.backup-what').textContent,
        row.querySelector('[data-restore-backup]')?.dataset.restoreBackup ?? null])`);
      const listed = await waitFor('the list', async () => {
        const shown = await rows();
        return shown.length >= 2 && shown;
      }, 10000);
      const contents = '任务 2 项 · 打卡 1 天 · 阅读记录 1 条 · 里程碑 1 个';
      assert.deepEqual(listed.slice(-2), [
        [timeText(damaged), '无法读取，不能用来恢复', null],
        [timeText(good), contents, nameAt(good)],
      ]);

      const before = backups();
      await page.click(`[data-restore-backup="${nameAt(good)}"]`);
      assert.equal(await page.acceptDialog(),
        `恢复备份会用 ${timeText(good)} 的备份（${contents}）替换现在的设置与记录。\n现在的数据会先自动备份一份。确定继续吗？`);
      assert.equal(await page.acceptDialog(), `已恢复 ${timeText(good)} 的备份，设置与记录已更新 ✅`);
      assert.deepEqual(recordsOf(await page.storage()), RECORDS);
      const added = backups().filter((name) => !before.includes(name));
      assert.equal(added.length, 1);
      assert.ok(holds(added[0], replaced), 'the backup holds the replaced data');
    });
  });

  test('with the web view\'s storage gone, the next start offers the newest backup and every record comes back', async () => {
    // At the usual interval, only the backup written at closing can hold the last change.
    const closed = await withHost({}, async (page) => {
      await page.seed(RECORDS);
      await tick(page, 'read');
      return recordsOf(await page.storage());
    });
    const newest = backups().at(-1);
    assert.ok(newest && holds(newest, closed), 'the backup written at closing holds the last change');

    loseStorage();
    const when = timeText(dateOf(newest));
    const checkInDays = Object.values(closed.qingchuan_taskcheck_v1).filter((marks) => Object.keys(marks).length > 0).length;
    const contents = `任务 ${closed.qingchuan_tasks_v1.length} 项 · 打卡 ${checkInDays} 天 · 阅读记录 ${closed.qingchuan_reading_v1.length} 条 · 里程碑 ${closed.qingchuan_shortterm_v1.length} 个`;

    await withHost({ askedAtStart: true }, async (page) => {
      assert.equal(await page.acceptDialog(),
        `本机没有找到已保存的数据，但找到了自动备份。\n最新一份：${when}（${contents}）\n要用它恢复数据吗？点「取消」则重新开始。`);
      assert.equal(await page.acceptDialog(), `已恢复 ${when} 的备份，设置与记录已更新 ✅`);
      await page.session.waitForPage();
      assert.deepEqual(recordsOf(await page.storage()), closed);
      assert.equal(await page.execute('return document.getElementById("guideOverlay").classList.contains("show")'), false);
    });
    // A restart finds them stored.
    await withHost({}, async (page) => assert.deepEqual(recordsOf(await page.storage()), closed));
  });

  test('quitting with --quit while the window is open also leaves the last change in a backup', async () => {
    const page = new Window(await HostSession.start(desktop));
    const pid = page.session.hostPid;
    try {
      await page.seed(RECORDS);
      await tick(page, 'hw');
      const stored = recordsOf(await page.storage());
      const before = backups();
      assert.equal(runHost(desktop.env, ['--quit']).status, 0);
      await waitFor('the host to end', () => !isRunning(pid), 15000);
      const [written] = backups().filter((name) => !before.includes(name));
      assert.ok(written && holds(written, stored), 'a backup written at quitting holds the last change');
    } finally {
      await page.close();
    }
  });

  test('declining the offer leaves the first start as it was: the welcome guide, nothing stored', async () => {
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, nameAt(hoursAgo(1))), backupOf(RECORDS));
    loseStorage();
    const kept = backups();
    await withHost({ askedAtStart: true }, async (page) => {
      assert.match(await page.command('GET', '/alert/text'), /^本机没有找到已保存的数据/);
      await page.command('POST', '/alert/dismiss', {});
      await page.session.waitForPage();
      await waitFor('the welcome guide', () => page.execute('return document.getElementById("guideOverlay").classList.contains("show")'));
      assert.deepEqual(recordsOf(await page.storage()), recordsOf({}));
    });
    assert.deepEqual(backups(), kept, 'closing a start with nothing of the user\'s writes no backup');
  });
});
