// Automatic backups on the real executable, driven through the bridge as the
// page will drive it: backups handed over and written whole, unchanged ones
// skipped, bad ones refused with a clear error, the list with damaged, hostile
// and foreign files, names that try to leave the folder, retention over a year
// of files, the folder shown in the file manager, a full disk, SIGKILL in the
// middle of a write, and the last backup when the window closes. The full-disk
// test mounts a small file system, which needs root or passwordless sudo.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  existsSync, mkdirSync, readFileSync, readdirSync, rmSync, symlinkSync, watch, writeFileSync,
} from 'node:fs';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import { HostSession, isRunning, makeHome, requirePrerequisites, startDesktop, waitFor } from './lib/host-session.mjs';
import { registerFolderHandler } from './lib/desktop-fixtures.mjs';
import { smallDisk } from './lib/disk-states.mjs';
import { seededRandom } from '../lib/seeded-random.mjs';

const NAME = /^qingchuan-backup-\d{8}-\d{6}(-\d+)?\.json$/;
const MAX_BYTES = 16 * 1024 * 1024;

// A backup as the page writes it; `records` replace the empty ones. Its
// source also runs in the page, to build large backups there.
function backupText(records = {}) {
  return JSON.stringify({
    _type: 'qingchuan_settings_export', _v: 1, schedule: [], tasks: [], alarms: [], shortTermMilestones: [],
    readingPlans: [], profile: null, taskCheck: {}, reading: [], milestoneDone: {}, ...records,
  }, null, 2);
}

const RECORDS = {
  tasks: [{ id: 'hw', name: '暑假作业', target: '≥5页', emoji: '📝' }, { id: 'read', name: '阅读', target: '≥30分钟', emoji: '📖' }],
  taskCheck: { '2026-08-01': { hw: true }, '2026-08-02': {}, '2026-08-03': { read: false } },
  reading: [{ bookId: 'book1', date: '2026-08-01', amount: 5 }],
  shortTermMilestones: [{ date: '2026-08-15', name: '暑假作业完成50%' }],
  profile: { name: '小雨' },
};
const COUNTS = { tasks: 2, checkInDays: 2, readingEntries: 1, milestones: 1 };

const pad = (n) => String(n).padStart(2, '0');
/** The backup name of a local date and time. */
const nameAt = (date) => `qingchuan-backup-${date.getFullYear()}${pad(date.getMonth() + 1)}${pad(date.getDate())}-` +
  `${pad(date.getHours())}${pad(date.getMinutes())}${pad(date.getSeconds())}.json`;
const daysBack = (days) => {
  const date = new Date();
  date.setDate(date.getDate() - days);
  date.setHours(12, 0, 0, 0);
  return date;
};

describe('automatic backups in the desktop host', () => {
  let home;
  let desktop;
  let fileManager;
  let host;
  let folder;

  before(async () => {
    requirePrerequisites();
    home = makeHome();
    fileManager = registerFolderHandler(home);
    desktop = await startDesktop(home);
    folder = join(home.data, 'com.qingchuan.app', 'backups');
    host = await HostSession.start(desktop, { args: ['--backup-interval-seconds=2'] });
    // Stored records, so that no later start is a first start, which would
    // offer to restore the newest backup the tests leave in the folder.
    await host.execute(`localStorage.setItem('qingchuan_profile_v1', '{"name":"小雨"}')`);
  });

  after(async () => {
    await host?.quit();
    await desktop?.stop();
    home?.remove();
  });

  /**
   * Calls a host method with `params`, or with the value of the expression
   * `build`, worked out in the page (where backupText is defined too), so that
   * large backups need not cross WebDriver.
   */
  const call = (session, method, params, build = 'arguments[1]') => session.executeAsync(
    `const done = arguments[arguments.length - 1];
     const backupText = ${backupText};
     window.qingchuanHost.invoke(arguments[0], ${build})
       .then((value) => done({ value }), (error) => done({ error: error.message }));`,
    method, params);
  const files = () => (existsSync(folder) ? readdirSync(folder).sort() : []);
  const backups = () => files().filter((name) => NAME.test(name));
  const clearFolder = () => rmSync(folder, { recursive: true, force: true });

  test('the page learns the backup interval (shortened here by the test option) and the size limit', async () => {
    assert.deepEqual(await host.execute('return window.qingchuanHost.backups'), { intervalMs: 2000, maxBytes: MAX_BYTES });
    assert.equal(await host.execute('return Object.isFrozen(window.qingchuanHost.backups)'), true);
  });

  test('a backup handed over is written whole under its local time; an unchanged one is not written again', async () => {
    clearFolder();
    const text = backupText(RECORDS);
    const before = Date.now();
    const first = await call(host, 'backup.write', { json: text, reason: 'interval' });
    assert.equal(first.value?.written, true, JSON.stringify(first));
    assert.match(first.value.name, NAME);
    // Named by the local clock, to the second.
    // Every second from just before the call to just after it; on a busy
    // machine the call can take more than one.
    const named = [];
    for (let at = before - 1000; at <= Date.now() + 1000; at += 1000) named.push(nameAt(new Date(at)));
    assert.ok(named.includes(first.value.name.replace(/(-\d{6})-\d+\.json$/, '$1.json')), `${first.value.name} is not ${named}`);
    assert.deepEqual(files(), [first.value.name]);
    assert.equal(readFileSync(join(folder, first.value.name), 'utf8'), text);

    assert.deepEqual(await call(host, 'backup.write', { json: text, reason: 'close' }), {
      value: { written: false, name: first.value.name },
    });
    assert.deepEqual(files(), [first.value.name]);

    const changed = backupText({ ...RECORDS, reading: [] });
    const second = await call(host, 'backup.write', { json: changed, reason: 'before-import' });
    assert.equal(second.value?.written, true);
    assert.deepEqual(files(), [first.value.name, second.value.name].sort());
    assert.equal(readFileSync(join(folder, second.value.name), 'utf8'), changed);
  });

  test('what is not a backup, too large or asked for wrongly is refused with a clear error, and nothing is written', async () => {
    clearFolder();
    const usage = 'backup.write needs {json, reason} with reason interval, close, before-import, before-restore or before-defaults';
    const refusals = [
      { params: { json: '<script>alert(1)</script>', reason: 'interval' }, error: 'not a backup' },
      { params: { json: '{"schedule":[]}', reason: 'interval' }, error: 'not a backup' },
      { params: { json: backupText(), reason: 'later' }, error: usage },
      { params: { json: JSON.parse(backupText()), reason: 'interval' }, error: usage },
      { params: { json: backupText(), reason: 'interval', name: '../../x.json' }, error: usage },
    ];
    for (const { params, error } of refusals) assert.deepEqual(await call(host, 'backup.write', params), { error });

    // Over the limit by one byte (the text is measured in UTF-8).
    const tooLarge = await call(host, 'backup.write', null, `(() => {
      const missing = ${MAX_BYTES} + 1 - backupText({ profile: { name: '' } }).length;
      const name = '晴'.repeat(Math.floor(missing / 3)) + 'x'.repeat(missing % 3);
      return { json: backupText({ profile: { name } }), reason: 'interval' };
    })()`);
    assert.deepEqual(tooLarge, { error: `backup too large: ${MAX_BYTES + 1} bytes, at most ${MAX_BYTES}` });
    // A text that escaping makes larger than the envelope a backup may take.
    const hugeEnvelope = await call(host, 'backup.write', null,
      `({ json: backupText({ profile: { name: '"'.repeat(${9 * 1024 * 1024}) } }), reason: 'interval' })`);
    assert.match(hugeEnvelope.error ?? '', /^message too large: \d+ bytes, at most 33558528$/);
    assert.deepEqual(files(), []);
  });

  test('the list shows every backup newest first with what it holds; damaged, hostile and linked ones are unreadable, the user\'s files are not listed', async () => {
    clearFolder();
    const written = await call(host, 'backup.write', { json: backupText(RECORDS), reason: 'interval' });
    mkdirSync(folder, { recursive: true });
    const put = (name, text) => writeFileSync(join(folder, name), text);
    put('qingchuan-backup-20260101-080000.json', backupText(RECORDS).slice(0, 300));
    put('qingchuan-backup-20260102-080000.json', JSON.stringify({
      _type: '<img src=x onerror=alert(1)>', _v: '<script>alert(1)</script>', tasks: '<b>'.repeat(100000),
      profile: { name: '"><svg onload=alert(1)>' },
    }));
    put('qingchuan-backup-20260103-080000.json', 'x'.repeat(MAX_BYTES + 1));
    writeFileSync(join(home.root, 'elsewhere.json'), backupText(RECORDS));
    symlinkSync(join(home.root, 'elsewhere.json'), join(folder, 'qingchuan-backup-20260104-080000.json'));
    put('qingchuan-backup-20260105-080000.json', backupText({ tasks: [{ id: '<i>', name: '<script>alert(1)</script>' }] }));
    put('晴川历设置_小雨_20260805.json', backupText(RECORDS));
    put('notes.txt', '我的笔记');

    const listed = await call(host, 'backup.list');
    assert.deepEqual(listed.value, [
      { name: written.value.name, at: listed.value[0].at, readable: true, counts: COUNTS },
      // Markup inside the records is data the page escapes; the file is a backup.
      { name: 'qingchuan-backup-20260105-080000.json', at: '2026-01-05T08:00:00', readable: true,
        counts: { tasks: 1, checkInDays: 0, readingEntries: 0, milestones: 0 } },
      { name: 'qingchuan-backup-20260104-080000.json', at: '2026-01-04T08:00:00', readable: false, counts: null },
      { name: 'qingchuan-backup-20260103-080000.json', at: '2026-01-03T08:00:00', readable: false, counts: null },
      { name: 'qingchuan-backup-20260102-080000.json', at: '2026-01-02T08:00:00', readable: false, counts: null },
      { name: 'qingchuan-backup-20260101-080000.json', at: '2026-01-01T08:00:00', readable: false, counts: null },
    ]);
    assert.match(listed.value[0].at, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$/);
    assert.deepEqual(await call(host, 'backup.read', { name: written.value.name }), { value: backupText(RECORDS) });
    assert.deepEqual(await call(host, 'backup.read', { name: 'qingchuan-backup-20260101-080000.json' }),
      { error: 'unreadable backup' });
  });

  test('reading refuses names that leave the folder, links and anything but a plain file, without waiting on a pipe', async () => {
    clearFolder();
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(home.root, 'secret.json'), backupText(RECORDS));
    symlinkSync(join(home.root, 'secret.json'), join(folder, 'qingchuan-backup-20260106-080000.json'));
    execFileSync('mkfifo', [join(folder, 'qingchuan-backup-20260107-080000.json')]);
    mkdirSync(join(folder, 'qingchuan-backup-20260108-080000.json'));
    writeFileSync(join(home.data, 'com.qingchuan.app', 'qingchuan-backup-20260109-080000.json'), backupText(RECORDS));
    const refusals = [
      [{ name: '../qingchuan-backup-20260109-080000.json' }, 'not a backup name'],
      [{ name: join(home.root, 'secret.json') }, 'not a backup name'],
      [{ name: '../../../../secret.json' }, 'not a backup name'],
      [{ name: 'qingchuan-backup-20260106-080000.json/..' }, 'not a backup name'],
      [{ name: '晴川历设置_小雨_20260805.json' }, 'not a backup name'],
      [{ name: 'qingchuan-backup-20260106-080000.json' }, 'unreadable backup'],
      [{ name: 'qingchuan-backup-20260107-080000.json' }, 'unreadable backup'],
      [{ name: 'qingchuan-backup-20260108-080000.json' }, 'unreadable backup'],
      [{ name: 'qingchuan-backup-20260110-080000.json' }, 'no such backup'],
      [{ name: 1 }, 'backup.read needs {name}'],
      [{}, 'backup.read needs {name}'],
    ];
    for (const [params, error] of refusals) {
      assert.deepEqual(await call(host, 'backup.read', params), { error }, JSON.stringify(params));
    }
  });

  test('after a write the rule keeps a year\'s worth of backups thinned out and never touches the user\'s or damaged files', async () => {
    clearFolder();
    mkdirSync(folder, { recursive: true });
    for (let days = 1; days <= 400; days++) {
      writeFileSync(join(folder, nameAt(daysBack(days))), backupText({ profile: { name: `${days} 天前` } }));
    }
    const mine = ['晴川历设置_小雨_20250101.json', 'notes.txt', nameAt(daysBack(500)), nameAt(daysBack(450))];
    writeFileSync(join(folder, mine[0]), backupText(RECORDS));
    writeFileSync(join(folder, mine[1]), '我的笔记');
    writeFileSync(join(folder, mine[2]), '{"_type": "qingchuan_settings_export", "_v": 1, "sch');
    writeFileSync(join(home.root, 'old.json'), backupText(RECORDS));
    symlinkSync(join(home.root, 'old.json'), join(folder, mine[3]));

    const written = await call(host, 'backup.write', { json: backupText(RECORDS), reason: 'interval' });
    assert.equal(written.value?.written, true);
    const left = files();
    for (const name of mine) assert.ok(left.includes(name), `${name} was removed`);
    // Each of the last days keeps its one backup (a margin of a day at each end for midnight).
    for (let days = 2; days <= 12; days++) assert.ok(left.includes(nameAt(daysBack(days))), `${days} days back`);
    for (let days = 380; days <= 400; days++) assert.ok(!left.includes(nameAt(daysBack(days))), `${days} days back`);
    const kept = left.filter((name) => NAME.test(name) && !mine.includes(name));
    // The new one, 13 days, then at most one a week for 8 weeks and one a month for 12 months.
    assert.ok(kept.length >= 25 && kept.length <= 1 + 14 + 8 + 12, `${kept.length} kept`);
    const listed = (await call(host, 'backup.list')).value;
    assert.deepEqual(listed.filter((entry) => entry.readable).map((entry) => entry.name), [...kept].sort().reverse());
  });

  test('backup.openFolder shows the backups folder in the file manager', async () => {
    clearFolder();
    assert.deepEqual(await call(host, 'backup.openFolder'), { value: true });
    const opened = await waitFor('the file manager to be started', () => fileManager.opened().length > 0 && fileManager.opened());
    // GLib hands a program a local folder's path for its %u.
    assert.deepEqual(opened, [folder]);
    assert.ok(existsSync(folder), 'the folder is made when missing');
  });

  // From here on each test starts hosts of its own: one at a time, as a
  // second start on the same session bus would only bring the first forward.
  const ownHostsOnly = async () => {
    await host?.quit();
    host = null;
  };

  test('on a full disk a backup is refused as "disk full" and every older backup stays as it was', async () => {
    await ownHostsOnly();
    const data = join(home.root, 'small-disk');
    const disk = smallDisk(data, '4m');
    const backupsOnDisk = join(data, 'com.qingchuan.app', 'backups');
    let session;
    try {
      session = await HostSession.start({ ...desktop, env: { ...desktop.env, XDG_DATA_HOME: data } });
      const older = await call(session, 'backup.write', { json: backupText(RECORDS), reason: 'interval' });
      assert.equal(older.value?.written, true);
      disk.fill();
      const larger = backupText({ ...RECORDS, profile: { name: '小雨'.repeat(20000) } });
      assert.deepEqual(await call(session, 'backup.write', { json: larger, reason: 'before-import' }), { error: 'disk full' });
      assert.deepEqual(readdirSync(backupsOnDisk), [older.value.name]);
      assert.equal(readFileSync(join(backupsOnDisk, older.value.name), 'utf8'), backupText(RECORDS));
      assert.deepEqual((await call(session, 'backup.list')).value.map(({ name, readable }) => [name, readable]),
        [[older.value.name, true]]);
    } finally {
      await session?.quit();
      disk.unmount();
    }
  });

  // The kills are timed from the moment the host creates its temporary file
  // (seen through inotify), over the time the file takes to get its name,
  // measured first: the first one at once, in the middle of writing the data.
  test('SIGKILL during a large backup write never leaves a partial or unreadable backup', async (t) => {
    await ownHostsOnly();
    clearFolder();
    mkdirSync(folder, { recursive: true });
    const { random } = seededRandom(20260805);
    const kills = 6;
    // About 10 MB each; the i-th is told apart by its profile.
    const records = (i) => ({ profile: { name: `第${i}次` },
      reading: Array.from({ length: 120000 }, (_, n) => ({ bookId: 'book1', date: '2026-08-01', amount: n + 1 })) });
    const large = (i) => `({ json: backupText((${records})(${i})), reason: 'interval' })`;
    const whole = Array.from({ length: kills + 1 }, (_, i) => backupText(records(i)));
    const isPart = (name) => name?.startsWith('.qingchuan-backup.partial-');
    /** Calls `then` once, when the host creates a temporary file in the folder. */
    const onPartCreated = (then) => {
      const seen = new Set(files());
      const watcher = watch(folder, (event, name) => {
        if (!isPart(name) || seen.has(name)) return;
        seen.add(name);
        watcher.close();
        then();
      });
      return watcher;
    };

    // The stored profile makes each page hand over a backup of its own when
    // its session ends and the window closes before the driver ends the host:
    // whole, but not one of the writes this test tells apart.
    const withoutCloseBackup = (session) => session.execute(`window.qingchuanHost.answer('backup.now', () => true)`);

    const timed = await HostSession.start(desktop);
    await withoutCloseBackup(timed);
    let window;
    try {
      assert.deepEqual(await timed.execute('return window.qingchuanHost.backups'), { intervalMs: 600000, maxBytes: MAX_BYTES });
      let created;
      const watcher = onPartCreated(() => { created = performance.now(); });
      const first = await call(timed, 'backup.write', null, large(0));
      window = performance.now() - created;
      watcher.close();
      assert.equal(first.value?.written, true);
      assert.equal(readFileSync(join(folder, first.value.name), 'utf8'), whole[0]);
    } finally {
      await timed.quit();
    }

    const outcomes = [];
    for (let i = 1; i <= kills; i++) {
      const session = await HostSession.start(desktop);
      let watcher;
      try {
        await withoutCloseBackup(session);
        const killAfter = i === 1 ? 0 : random() * window * 1.5;
        const killed = new Promise((done) => {
          watcher = onPartCreated(() => setTimeout(() => done(process.kill(session.hostPid, 'SIGKILL')), killAfter));
        });
        // Handed over without waiting for the answer.
        await session.execute(`const backupText = ${backupText};
          window.qingchuanHost.invoke('backup.write', ${large(i)});`);
        await Promise.race([killed, delay(30000, null, { ref: false })]);
        await waitFor('the host to end', () => !isRunning(session.hostPid), 10000);
      } finally {
        watcher?.close();
        await session.quit();
      }
      for (const name of backups()) {
        const text = readFileSync(join(folder, name), 'utf8');
        // What the file holds says where it came from when it is not one of the writes.
        assert.ok(whole.includes(text), `${name} holds a whole backup, not ${text.length} bytes beginning ${JSON.stringify(text.slice(0, 200))}`);
      }
      outcomes.push(`${backups().length} backups, ${files().filter(isPart).length} parts`);
    }
    t.diagnostic(`a write took ${window.toFixed(1)} ms from its temporary file to the answer; after each kill: ${outcomes.join('; ')}`);
    assert.ok(files().some(isPart), 'a kill came in the middle of a write');
    const last = await HostSession.start(desktop);
    try {
      const listed = (await call(last, 'backup.list')).value;
      assert.deepEqual(listed.map((entry) => entry.name), backups().reverse(), outcomes.join('; '));
      assert.ok(listed.every((entry) => entry.readable), outcomes.join('; '));
    } finally {
      await last.quit();
    }
  });

  test('closing the window asks the page for a last backup and writes it; a page that never answers does not hold closing up', async () => {
    await ownHostsOnly();
    clearFolder();
    const closing = await HostSession.start(desktop);
    await closing.execute(`const text = arguments[0];
      window.qingchuanHost.answer('backup.now', () => window.qingchuanHost.invoke('backup.write', { json: text, reason: 'close' }));`,
    backupText(RECORDS));
    await closing.closeWindow();
    await closing.endAfterClose(15000);
    await closing.quit();
    assert.equal(backups().length, 1);
    assert.equal(readFileSync(join(folder, backups()[0]), 'utf8'), backupText(RECORDS));

    const silent = await HostSession.start(desktop);
    await silent.execute(`window.qingchuanHost.answer('backup.now', () => new Promise(() => {}));`);
    const start = Date.now();
    await silent.closeWindow();
    await silent.endAfterClose(15000);
    await silent.quit();
    assert.ok(Date.now() - start < 10000, `closing took ${Date.now() - start} ms`);
    assert.equal(backups().length, 1);
  });
});
