// The page's exports on the real host: the backup and the reading-log CSV land
// in Downloads as new files only, never through a link planted under their
// name, under cleaned names, one file per export even when five start at once;
// and an export that cannot be saved is logged and told to the user instead of
// "已导出".
//
// The host runs in a mount namespace of its own (so a small full file system
// can be put over its Downloads) and without the capability that lets root
// write into folders whose mode forbids it (so a read-only Downloads is
// read-only for it, as for any user). The tests run as root, whose files the
// host can still read and write as their owner.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import {
  chmodSync, existsSync, lstatSync, mkdirSync, readdirSync, readFileSync, readlinkSync, renameSync, rmSync, symlinkSync,
  writeFileSync,
} from 'node:fs';
import { join } from 'node:path';

import { HostSession, makeHome, requirePrerequisites, startDesktop, waitFor } from './lib/host-session.mjs';
import { Window } from './lib/journey.mjs';

const PROFILE = { name: '小雨', gender: '女', birthday: '2016-09-01', stage: '三年级', startDate: '2026-07-01' };
const PLANS = [{ id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: 200, startDate: '2026-07-01' }];

describe('exports on the desktop host', () => {
  let home;
  let desktop;
  let session;
  let page;
  let downloads;
  let today;

  // Runs a command inside the host's mount namespace.
  const inHostNamespace = (...command) =>
    spawnSync('nsenter', ['--target', String(session.hostPid), '--mount', ...command], { encoding: 'utf8' });

  const backupName = (name) => `晴川历设置_${name}_${today.key.replaceAll('-', '')}.json`;
  const csvName = () => `阅读记录_${today.utcKey}.csv`;

  const seedProfile = (name) => page.seed({ qingchuan_profile_v1: { ...PROFILE, name } });

  const clearMessages = () => page.execute("document.querySelectorAll('.toast').forEach((toast) => toast.remove())");

  const toasts = () => page.execute("return [...document.querySelectorAll('.toast')].map((toast) => toast.textContent)");

  async function exportBackup() {
    await clearMessages();
    await page.click('.nav-btn[data-tab="settings"]');
    await page.click('#exportSettings');
  }

  /** Waits for the success toast; the file must exist by the time it shows. */
  async function exportedBackup(requested, saved) {
    const said = `已导出 ${requested}，已保存到浏览器下载目录`;
    await waitFor(`the toast ${said}`, async () => (await toasts()).includes(said));
    assert.ok(existsSync(join(downloads, saved)), `${said} shows, but ${saved} is not in Downloads`);
    return readFileSync(join(downloads, saved), 'utf8');
  }

  /** Waits for the failure message; nothing may have claimed success. */
  async function refusedExport(reason) {
    const message = await page.acceptDialog();
    assert.equal(message, `导出失败：${reason}（${downloads}）`);
    assert.deepEqual((await toasts()).filter((text) => text.startsWith('已导出')), []);
  }

  /** Waits for a log line that names `path` (or a file in it) and ends with `error`. */
  const logged = (path, error) => {
    const quoted = path.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    const line = new RegExp(`saving a download to ${quoted}[^\\n]*: ${error}\n`);
    return waitFor(`a log line ${line}`, () => line.test(session.log()), 5000);
  };

  before(async () => {
    requirePrerequisites();
    const namespace = spawnSync('unshare', ['--mount', 'setpriv', '--bounding-set=-dac_override', 'true'], { encoding: 'utf8' });
    assert.equal(namespace.status, 0, `a private mount namespace and setpriv are needed (run as root): ${namespace.stderr}`);
    home = makeHome();
    downloads = join(home.home, 'Downloads');
    desktop = await startDesktop(home);
    session = await HostSession.start(desktop, {
      wrapper: {
        binary: 'unshare',
        args: ['--mount', '--propagation', 'private', 'setpriv', '--bounding-set=-dac_override,-dac_read_search', '--'],
      },
    });
    page = new Window(session);
    today = await page.clock();
    await page.seed({
      qingchuan_profile_v1: PROFILE,
      qingchuan_readingplans_v1: PLANS,
      qingchuan_reading_v1: [{ bookId: 'book1', date: today.key, amount: 15 }],
    });
  });

  after(async () => {
    await session?.quit();
    await desktop?.stop();
    home?.remove();
  });

  test('an export is never written through a link planted under its name', async () => {
    const name = backupName('小雨');
    await exportBackup();
    const first = JSON.parse(await exportedBackup(name, name));
    assert.equal(first._type, 'qingchuan_settings_export');

    const autostart = join(home.config, 'autostart');
    mkdirSync(autostart, { recursive: true });
    const planted = join(autostart, 'planted.desktop');
    rmSync(join(downloads, name));
    symlinkSync(planted, join(downloads, name));
    await exportBackup();
    const again = await exportedBackup(name, backupName('小雨').replace('.json', ' (1).json'));
    assert.deepEqual(JSON.parse(again), first);
    assert.equal(existsSync(planted), false, 'the link was followed');
    assert.equal(readlinkSync(join(downloads, name)), planted);
  });

  test('five exports started at once give five files', async () => {
    await page.execute("for (let i = 0; i < 5; i++) document.getElementById('exportReadLog').click()");
    const name = csvName();
    const names = [name, ...[1, 2, 3, 4].map((n) => name.replace('.csv', ` (${n}).csv`))];
    await waitFor('five CSV files', () => names.every((file) => existsSync(join(downloads, file))));
    const expected = `\uFEFF"日期","书名","计量","当日进度"\n"${today.key}","父与子","页","15"`;
    for (const file of names) assert.equal(readFileSync(join(downloads, file), 'utf8'), expected, file);
    assert.deepEqual(readdirSync(downloads).filter((file) => file.startsWith('阅读记录_')).sort(), names.sort());
  });

  test('a name with a newline or a NUL is saved cleaned, with what follows the NUL', async () => {
    for (const [profileName, cleaned] of [['晴\n天', '晴天'], ['雨\0后', '雨后']]) {
      await seedProfile(profileName);
      await exportBackup();
      const saved = JSON.parse(await exportedBackup(backupName(profileName), backupName(cleaned)));
      assert.equal(saved.profile.name, profileName);
    }
    await seedProfile(PROFILE.name);
  });

  test('a read-only Downloads: the page says so and the log has the path and the error', async () => {
    chmodSync(downloads, 0o555);
    try {
      await exportBackup();
      await refusedExport('没有权限写入下载目录');
      await logged(join(downloads, '晴川历设置_小雨_'), 'Permission denied');
    } finally {
      chmodSync(downloads, 0o755);
    }
  });

  test('a plain file where Downloads should be: both exports say so', async () => {
    const moved = `${downloads}.moved`;
    renameSync(downloads, moved);
    writeFileSync(downloads, 'not a folder');
    try {
      await exportBackup();
      await refusedExport('下载目录不是文件夹');
      await page.execute("document.getElementById('exportReadLog').click()");
      await refusedExport('下载目录不是文件夹');
      await logged(downloads, 'Not a directory');
      assert.equal(readFileSync(downloads, 'utf8'), 'not a folder');
    } finally {
      rmSync(downloads);
      renameSync(moved, downloads);
    }
  });

  test('a full Downloads: the page says so, the log has the path and the error, and no partial file stays', async () => {
    const mounted = inHostNamespace('mount', '-t', 'tmpfs', '-o', 'size=64k', 'tmpfs', downloads);
    assert.equal(mounted.status, 0, `mounting a small file system over Downloads: ${mounted.stderr}`);
    try {
      // Filled to the last block: the copy gets its name but none of its data.
      inHostNamespace('sh', '-c', `head -c 1048576 /dev/zero > '${downloads}/filler'`);
      await exportBackup();
      await refusedExport('磁盘空间不足');
      await logged(join(downloads, backupName('小雨')), 'No space left on device');
      assert.equal(inHostNamespace('ls', '-A', downloads).stdout, 'filler\n');
    } finally {
      inHostNamespace('umount', downloads);
    }
  });

  test('nothing is left in the private folder WebKit writes into', () => {
    const staging = join(home.cache, 'com.qingchuan.app', 'downloads');
    assert.equal(lstatSync(staging).mode & 0o777, 0o700);
    assert.deepEqual(readdirSync(staging), []);
  });
});
