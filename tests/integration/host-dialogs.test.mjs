// The real window's own dialogs: the page's confirm and alert boxes drawn by
// the host (title 晴川历, buttons 确定 and 取消, centred on the window), and the
// question the host asks before closing with unsaved settings edits. A window
// manager (Openbox) runs on the test display, as on a desktop.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import { HostSession, isRunning, makeHome, requirePrerequisites, startDesktop, waitFor } from './lib/host-session.mjs';
import { Window } from './lib/journey.mjs';
import { geometry, measureAtBottom, startPlain, visibleWindows, xdotool } from './lib/plain-window.mjs';
import { requireWindowTools, startWindowManager } from './lib/window-states.mjs';

const OWN_TASKS = [{ id: 'mine', name: '自己的任务', target: '1次', emoji: '⭐' }];

describe('the desktop host\'s dialogs', () => {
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

  const otherWindow = (main) => waitFor('a dialog', () => visibleWindows(desktop).find((w) => w !== main && xdotool(desktop, 'getwindowname', w) === '晴川历'), 10000, 100);
  const gone = (win) => waitFor('the dialog to close', () => !visibleWindows(desktop).includes(win), 10000, 100);

  test('the page\'s confirm and alert are the app\'s own dialogs, centred on the window, and give the page its answer', async () => {
    const driven = new Window(await HostSession.start(desktop));
    let at;
    try {
      await driven.seed({ qingchuan_profile_v1: { name: '小雨' }, qingchuan_tasks_v1: OWN_TASKS });
      await driven.click('.nav-btn[data-tab="settings"]');
      at = await measureAtBottom(driven.session, desktop, '#restoreDefaults');
    } finally {
      await driven.close();
    }
    // Quitting left a backup, which the settings tab would list below the
    // button and so move it from where it was measured.
    rmSync(join(home.data, 'com.qingchuan.app', 'backups'), { recursive: true, force: true });

    const plain = await startPlain(desktop);
    try {
      await plain.settle(at, join(home.root, 'loaded.png'));
      plain.scrollToBottomOf(at);
      await plain.settle(at, join(home.root, 'scrolled.png'));

      // 🏠 恢复默认 asks first; 取消 (Escape) leaves everything as it is.
      plain.click(at.target);
      const question = await otherWindow(plain.win);
      const [main, box] = [geometry(desktop, plain.win), geometry(desktop, question)];
      const centre = (g) => [g.x + g.width / 2, g.y + g.height / 2];
      for (const [a, b] of centre(main).map((v, i) => [v, centre(box)[i]])) assert.ok(Math.abs(a - b) <= 40, `${centre(main)} ≠ ${centre(box)}`);
      xdotool(desktop, 'key', '--clearmodifiers', 'Escape');
      await gone(question);
      await delay(1000);
      assert.deepEqual(visibleWindows(desktop), [plain.win], 'no alert follows a cancelled question');

      // 确定 (Return, the default) restores, and the page's alert follows.
      plain.click(at.target);
      const again = await otherWindow(plain.win);
      xdotool(desktop, 'key', '--clearmodifiers', 'Return');
      await gone(again);
      const done = await otherWindow(plain.win);
      xdotool(desktop, 'key', '--clearmodifiers', 'Return');
      await gone(done);
    } finally {
      await plain.stop();
    }

    const after = new Window(await HostSession.start(desktop));
    try {
      const tasks = (await after.storage()).qingchuan_tasks_v1;
      assert.notDeepEqual(tasks, OWN_TASKS);
      assert.equal(tasks.length, 6);
    } finally {
      await after.close();
    }
  });

  // Closing as a person does: the window manager's close (Alt+F4 in Openbox).
  async function closeThroughWindowManager(session) {
    const win = xdotool(desktop, 'search', '--onlyvisible', '--pid', session.hostPid).split('\n').filter(Boolean)[0];
    xdotool(desktop, 'windowactivate', '--sync', win);
    xdotool(desktop, 'key', '--clearmodifiers', 'alt+F4');
    return win;
  }

  const ROUTINE = [{ time: '07:30-08:00', content: '起床', emoji: '🌅', type: '休息', day: '每天' }];

  // The question's buttons are 不保存, 取消 and 保存并关闭, which has the focus.
  const answers = [
    { answer: '取消', keys: ['Escape'], closes: false, stored: '起床' },
    { answer: '不保存', keys: ['shift+Tab', 'shift+Tab', 'Return'], closes: true, stored: '起床' },
    { answer: '保存并关闭', keys: ['Return'], closes: true, stored: '起床跑步' },
  ];
  for (const { answer, keys, closes, stored } of answers) {
    test(`closing with an unsaved settings edit asks first; ${answer} does what it says`, async () => {
      const session = await HostSession.start(desktop);
      const page = new Window(session);
      try {
        await page.seed({ qingchuan_profile_v1: { name: '小雨' }, qingchuan_schedule_v1: ROUTINE });
        await page.click('.nav-btn[data-tab="settings"]');
        await page.type('#setSchedule .s-content', '起床跑步');
        const main = await closeThroughWindowManager(session);
        const question = await otherWindow(main);
        for (const key of keys) xdotool(desktop, 'key', '--clearmodifiers', key);
        await gone(question);
        if (closes) {
          await session.endAfterClose();
        } else {
          await delay(1000);
          assert.ok(isRunning(session.hostPid), 'the window stays open');
          assert.equal(await page.execute('return document.querySelector("#setSchedule .s-content").value'), '起床跑步');
        }
      } finally {
        await session.quit();
        if (isRunning(session.hostPid)) process.kill(session.hostPid, 'SIGTERM');
        await waitFor('the host to end', () => !isRunning(session.hostPid));
      }
      const again = new Window(await HostSession.start(desktop));
      try {
        assert.equal((await again.storage()).qingchuan_schedule_v1[0].content, stored);
      } finally {
        await again.close();
      }
    });
  }

  test('closing does not wait for a page that does not answer', async () => {
    const session = await HostSession.start(desktop);
    try {
      await session.execute('qingchuanHost.answer("settings.unsaved", () => new Promise(() => {}))');
      await closeThroughWindowManager(session);
      await session.endAfterClose(8000);
    } finally {
      await session.quit();
    }
  });
});
