// The real window's own dialogs: the page's confirm and alert boxes drawn by
// the host (title 晴川历, buttons 确定 and 取消, centred on the window), and the
// question the host asks before closing with unsaved settings edits. A window
// manager (Openbox) runs on the test display, as on a desktop.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import { HostSession, makeHome, requirePrerequisites, startDesktop, waitFor } from './lib/host-session.mjs';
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
});
