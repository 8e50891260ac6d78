// The real host's life: what the page stores survives a restart, also when it
// is written while the window closes or by a click just before; the page
// comes from inside the executable; and a host that cannot run says so and
// touches no data.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import {
  HostSession, hostBinary, makeHome, repoRoot, requirePrerequisites, startDesktop, stopProcess, waitFor,
} from './lib/host-session.mjs';
import { Window } from './lib/journey.mjs';

describe('desktop host lifecycle', () => {
  let home;
  let desktop;

  before(async () => {
    requirePrerequisites();
    home = makeHome();
    desktop = await startDesktop(home);
  });

  after(async () => {
    await desktop?.stop();
    home?.remove();
  });

  // Both ways a window is closed for real: the window's close request (with
  // the sample alarms on, the app then reminds in the background until it is
  // ended), and SIGTERM as sent at logout. Each writes one key at once and one
  // in pagehide.
  const closings = [
    { name: 'closing the window', close: (host) => host.closeWindow() },
    { name: 'SIGTERM', close: (host) => process.kill(host.hostPid, 'SIGTERM') },
  ];

  for (const { name, close } of closings) {
    test(`local storage survives a restart after ${name}, also what pagehide writes`, async () => {
      const key = name.replace(/\W/g, '_');
      const first = await HostSession.start(desktop);
      try {
        await first.execute(`localStorage.setItem(arguments[0] + ':now', 'saved');
          addEventListener('pagehide', () => localStorage.setItem(arguments[0] + ':pagehide', '关闭时写入'));`, key);
        await close(first);
        await first.endAfterClose();
      } finally {
        await first.quit();
      }
      const second = await HostSession.start(desktop);
      try {
        assert.deepEqual(
          await second.execute('return [localStorage.getItem(arguments[0] + ":now"), localStorage.getItem(arguments[0] + ":pagehide")]', key),
          ['saved', '关闭时写入']);
      } finally {
        await second.quit();
      }
    });
  }

  // What a user did last before closing is kept: a tick on the check tab and
  // a theme chosen in the header, each a click through the window, then the
  // window closed straight away.
  for (const { name, close } of closings) {
    test(`a tick and a theme clicked just before ${name} are there after a restart`, async () => {
      const keys = ['qingchuan_taskcheck_v1', 'undefined'];
      const first = await HostSession.start(desktop);
      let before;
      try {
        await first.execute(`localStorage.setItem('qingchuan_profile_v1', JSON.stringify({ name: '小雨' }));
          localStorage.setItem('qingchuan_tasks_v1', JSON.stringify([{ id: 'hw', name: '暑假作业', target: '≥5页', emoji: '📝' }]));
          localStorage.removeItem('qingchuan_taskcheck_v1');
          localStorage.setItem('undefined', '"cool"');`);
        await first.command('POST', '/refresh', {});
        await first.waitForPage();
        const page = new Window(first);
        await page.click('.nav-btn[data-tab="check"]');
        await page.click('#taskList input[data-task="hw"]');
        await page.click('.theme-btn[data-theme="warm"]');
        before = await first.execute('return arguments[0].map((k) => localStorage.getItem(k))', keys);
        await close(first);
        await first.endAfterClose();
      } finally {
        await first.quit();
      }
      assert.match(before[0], /"hw":true/);
      assert.equal(before[1], '"warm"');
      const second = await HostSession.start(desktop);
      try {
        assert.deepEqual(await second.execute('return arguments[0].map((k) => localStorage.getItem(k))', keys), before);
      } finally {
        await second.quit();
      }
    });
  }

  test('the page comes from the executable: it runs with ui/dist gone', async () => {
    const startPage = readFileSync(join(repoRoot, 'ui', 'dist', 'index.html'), 'utf8');
    const copy = join(home.root, 'qingchuan');
    copyFileSync(hostBinary, copy);
    // ui/dist is shared with other work, so it is hidden from this host only:
    // an empty file system is mounted over it in a mount namespace of its own.
    const dist = join(repoRoot, 'ui', 'dist');
    const hidden = spawnSync('unshare', ['--mount', 'sh', '-c', `mount -t tmpfs none '${dist}' && ls -A '${dist}'`], { encoding: 'utf8' });
    assert.equal(hidden.status, 0, `a private mount namespace is needed for this test: ${hidden.stderr}`);
    assert.equal(hidden.stdout, '', 'ui/dist is still visible inside the namespace');
    const host = await HostSession.start(desktop, {
      binary: copy,
      wrapper: { binary: 'unshare', args: ['--mount', 'sh', '-c', `mount -t tmpfs none '${dist}' && exec "$@"`, 'sh'] },
    });
    try {
      const served = await host.executeAsync(`const done = arguments[0];
        fetch('/index.html').then((r) => r.text()).then(done, (e) => done('failed: ' + e))`);
      assert.equal(served, startPage);
      assert.ok(await host.execute('return document.styleSheets.length > 0 && document.styleSheets[0].cssRules.length > 0'),
        'the style sheet did not load');
    } finally {
      await host.quit();
    }
  });

  // A helper process that dies before it has even reported its id makes WebKit
  // log a fatal error, which would end the host with a trap and no word.
  test('a web view process that dies at once ends in the fatal message, not a crash', async () => {
    const host = spawn(hostBinary, [], { env: desktop.env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    host.stderr.on('data', (d) => { stderr += d; });
    try {
      const webProcess = await waitFor('the web view process', () => spawnSync('pgrep', ['-P', String(host.pid), '-f', 'WebKitWebProcess'],
        { encoding: 'utf8' }).stdout.trim(), 20000, 1);
      process.kill(Number(webProcess.split('\n')[0]), 'SIGKILL');
      await waitFor('the fatal message', () => stderr.includes('running the application failed'), 20000);
      const windows = () => spawnSync('xdotool', ['search', '--onlyvisible', '--pid', String(host.pid)], { env: desktop.env, encoding: 'utf8' })
        .stdout.trim().split('\n').filter(Boolean);
      const dialog = await waitFor('the message box', () => windows().pop(), 10000);
      assert.equal(host.signalCode, null, 'the host did not crash');
      spawnSync('xdotool', ['windowfocus', '--sync', dialog], { env: desktop.env });
      spawnSync('xdotool', ['key', 'Return'], { env: desktop.env });
      await waitFor('the host to end', () => host.exitCode !== null || host.signalCode !== null, 10000);
      assert.deepEqual([host.exitCode, host.signalCode], [1, null]);
    } finally {
      await stopProcess(host, 'SIGKILL');
    }
  });

  test('without a display it fails with a clear message and touches no data', () => {
    const fresh = makeHome();
    try {
      const { DISPLAY, ...env } = desktop.env;
      const run = spawnSync(hostBinary, [], { env: { ...env, ...fresh.env }, encoding: 'utf8', timeout: 30000 });
      assert.equal(run.status, 1);
      assert.match(run.stderr, /running the application failed/);
      assert.equal(existsSync(join(fresh.data, 'com.qingchuan.app')), false);
      assert.equal(existsSync(join(fresh.cache, 'com.qingchuan.app')), false);
    } finally {
      fresh.remove();
    }
  });
});
