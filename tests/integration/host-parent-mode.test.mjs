// Parent mode on the real host: a PIN set in the card (Web Crypto on the
// app's own scheme), the lock after the window was minimized through a real
// window manager (Openbox), and `qingchuan --reset-parent-pin` confirmed in
// the window, both when it reaches the running 晴川历 over the session bus and
// when it starts the app itself.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { HostSession, hostBinary, makeHome, requirePrerequisites, startDesktop, waitFor } from './lib/host-session.mjs';
import { Window } from './lib/journey.mjs';
import { startPlain, visibleWindows, xdotool } from './lib/plain-window.mjs';
import { hostWindow, minimize, requireWindowTools, restore, startWindowManager } from './lib/window-states.mjs';

const PARENT_KEY = 'qingchuan_parentpin_v1';
const QUESTION = '要移除家长 PIN 吗？\n移除后家长模式关闭，设置和数据管理不再需要 PIN；打卡、阅读等记录不受影响。';

describe('parent mode on the desktop host', () => {
  let home;
  let desktop;
  let wm;

  before(async () => {
    requirePrerequisites();
    requireWindowTools();
    home = makeHome();
    desktop = await startDesktop(home);
    wm = await startWindowManager(desktop);
  });

  after(async () => {
    await wm?.stop();
    await desktop?.stop();
    home?.remove();
  });

  /** How many of `keys` the storage database holds, read from a copy once the host has ended. */
  function storedKeys(keys) {
    const db = join(home.data, 'com.qingchuan.app', 'localstorage', 'qingchuan_app_0.localstorage');
    const copy = mkdtempSync(join(tmpdir(), 'qingchuan-db-'));
    try {
      for (const suffix of ['', '-wal']) if (existsSync(db + suffix)) cpSync(db + suffix, join(copy, `db${suffix}`));
      const run = spawnSync('/usr/bin/python3', ['-c', `
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
print(','.join(str(db.execute('SELECT COUNT(*) FROM ItemTable WHERE key = ?', (key,)).fetchone()[0]) for key in sys.argv[2:]))
`, join(copy, 'db'), ...keys], { encoding: 'utf8' });
      assert.equal(run.status, 0, run.stderr);
      return run.stdout.trim().split(',').map(Number);
    } finally {
      rmSync(copy, { recursive: true, force: true });
    }
  }

  test('a minimized window locks again; --reset-parent-pin asks in the running window, and at a start of its own', async () => {
    const page = new Window(await HostSession.start(desktop));
    try {
      await page.seed({ qingchuan_profile_v1: { name: '小雨' } });
      await page.click('.nav-btn[data-tab="settings"]');
      await page.type('[data-parent-form="set"] input[name="pin"]', '739146');
      await page.type('[data-parent-form="set"] input[name="again"]', '739146');
      await page.click('[data-parent-form="set"] button[type="submit"]');
      await waitFor('the recovery code', () => page.text('.parent-code-save'));
      await page.click('[data-parent-copied]');
      assert.equal(await page.text('#parentState'), '🔓 家长已解锁🔒 锁定');

      const wid = await hostWindow(desktop, page.session.hostPid);
      await minimize(desktop, wid);
      await waitFor('the page to be hidden', async () => (await page.execute('return document.visibilityState')) === 'hidden');
      await restore(desktop, wid);
      assert.equal(await page.text('#parentState'), '🔒 已锁定');
      assert.ok(await page.execute('return document.querySelectorAll(".parent-veil").length > 0'), 'the settings are veiled again');

      // A second start reaches the running one over the session bus; 取消 keeps the PIN.
      const second = spawnSync(hostBinary, ['--reset-parent-pin'], { env: desktop.env, encoding: 'utf8', timeout: 30000 });
      assert.equal(second.status, 0, second.stderr);
      assert.match(second.stdout, /confirm removing the parent PIN in its window/);
      assert.equal(await waitFor('the question', () => page.dialogText()), QUESTION);
      await page.command('POST', '/alert/dismiss', {});
      assert.equal(await page.text('#parentState'), '🔒 已锁定');
      assert.ok(PARENT_KEY in (await page.storage()));
    } finally {
      await page.close();
    }

    // Started with the option, without automation: the host's own dialogs
    // ask (确定 is the default), then say that it is done.
    const plain = await startPlain(desktop, ['--reset-parent-pin']);
    try {
      const dialog = () => waitFor('a dialog over the window', () => visibleWindows(desktop)
        .find((w) => w !== plain.win && xdotool(desktop, 'getwindowname', w) === '晴川历'), 20000, 100);
      for (const step of ['the question', 'the note that it is removed']) {
        const box = await dialog();
        xdotool(desktop, 'key', '--clearmodifiers', 'Return');
        await waitFor(`${step} to close`, () => !visibleWindows(desktop).includes(box), 10000, 100);
      }
    } finally {
      await plain.stop();
    }
    assert.deepEqual(storedKeys([PARENT_KEY, 'qingchuan_profile_v1']), [0, 1], 'the PIN is gone, the records stay');
  });
});
