// The host's reminders with a window, on the real executable: the host
// delivers each alarm's minute and asks the page to beep; the notification's
// buttons bring the window back on the today tab or remind again; closing
// with nothing to remind ends the app as before; reminders missed while the
// app was not running are named at its start; a damaged state file is
// ignored; --quit says what it did. Alarms are set to the current minute, so
// nothing here waits for the clock.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { spawnSync } from 'node:child_process';
import { setTimeout as delay } from 'node:timers/promises';

import {
  HostSession, endHost, isRunning, makeHome, requirePrerequisites, runHost, startDesktop, stopProcess, waitFor,
} from './lib/host-session.mjs';
import { startNotificationService } from './lib/desktop-fixtures.mjs';
import { hostWindow, minimize, requireWindowTools, startWindowManager, windowState } from './lib/window-states.mjs';
import { alarm, clockOf, notified, readState, stateFile } from './lib/background.mjs';

// Page answerers that record the host's questions in window.__asked.
const RECORD_QUESTIONS = `window.__asked = [];
  for (const name of ['reminders.fired', 'reminders.missed', 'reminders.showToday']) {
    qingchuanHost.answer(name, (detail) => { window.__asked.push([name, detail]); return true; });
  }`;

/** The page's current minute as HH:MM and its date, at least 8 s before the minute ends. */
async function currentMinute(session) {
  const read = () => session.execute('return { ms: Date.now(), offset: new Date().getTimezoneOffset() }');
  let { ms, offset } = await read();
  if (ms % 60000 > 52000) {
    await delay(60000 - (ms % 60000) + 500);
    ({ ms, offset } = await read());
  }
  const local = new Date(ms - offset * 60000).toISOString();
  return { ms, offset, time: clockOf(ms, offset), date: local.slice(0, 10) };
}

describe('the host\'s reminders with a window', () => {
  let desktop;
  let base;
  let notifications;
  let wm;
  const pids = [];
  const sessions = [];

  // Each test has a home of its own on the shared display and session bus.
  async function startHost(home, env = { ...desktop.env, ...home.env }) {
    const session = await HostSession.start({ ...desktop, env }, { args: ['--snooze-seconds=3'] });
    sessions.push(session);
    pids.push(session.hostPid);
    return session;
  }

  // A host with an alarm on goes on in the background when its window
  // closes, so each test ends its host itself: the next one shares the bus.
  async function finish(session) {
    await endHost(session.hostPid);
    await stopProcess(session.driver);
  }

  before(async () => {
    requirePrerequisites();
    requireWindowTools();
    base = makeHome();
    desktop = await startDesktop(base);
    notifications = await startNotificationService(desktop, join(base.root, 'notifications.jsonl'));
    wm = await startWindowManager(desktop);
  });

  after(async () => {
    for (const pid of pids) await endHost(pid);
    for (const session of sessions) await stopProcess(session.driver);
    await wm?.stop();
    await notifications?.stop();
    await desktop?.stop();
    base?.remove();
  });

  const closings = [
    { name: 'no alarm is on', settings: { alarms: [alarm('07:00', '起床', 'daily', false)], background: true, autostart: false } },
    { name: '关闭窗口后继续在后台提醒 is off', settings: { alarms: [alarm('07:00', '起床')], background: false, autostart: false } },
  ];
  for (const { name, settings } of closings) {
    test(`closing the window ends the app as before when ${name}`, async () => {
      const home = makeHome();
      try {
        const session = await startHost(home);
        assert.ok((await session.invoke('reminders.sync', settings)).value);
        await session.closeWindow();
        await waitFor('the app to end', () => !isRunning(session.hostPid), 10000);
        assert.equal(notifications.received().filter(({ summary }) => summary.startsWith('晴川历会在后台')).length, 0);
      } finally {
        home.remove();
      }
    });
  }

  test('with the window open the host delivers the minute once, the page beeps; 5 分钟后提醒 reminds again, 打开 brings the window back on the today tab', async () => {
    const home = makeHome();
    try {
      const session = await startHost(home);
      // The page's own poller has nothing of its own to announce.
      await session.execute("localStorage.setItem('qingchuan_alarms_v1', '[]')");
      await session.command('POST', '/refresh', {});
      await session.waitForPage();
      await session.execute(RECORD_QUESTIONS);
      assert.deepEqual(await session.execute('return qingchuanHost.reminders'), { hostDelivers: true });
      assert.match((await session.invoke('reminders.sync', { alarms: [{ time: '07:00' }], background: true, autostart: false })).error,
        /alarm 0 is malformed/);

      const { time } = await currentMinute(session);
      const before = notifications.received().length;
      await session.invoke('reminders.sync', { alarms: [alarm(time, '练字', 'once'), alarm(time, '同一分钟')], background: true, autostart: false });
      const [shown] = await notified(notifications, ({ summary }) => summary === '⏰ 练字');
      // The page plays the beep, so the notification asks for no sound.
      assert.equal(shown.sound, null);
      await waitFor('the page to be asked to beep', async () => (await session.execute('return window.__asked')).length === 1);
      assert.deepEqual(await session.execute('return window.__asked'),
        [['reminders.fired', { time, content: '练字', repeat: 'once', snoozed: false }]]);
      assert.deepEqual(await session.invoke('reminders.takeDelivered'), { value: [{ time, content: '练字' }] });

      notifications.invoke(shown.id, 'snooze');
      const [, again] = await notified(notifications, ({ summary }) => summary === '⏰ 练字', 2);
      await waitFor('the page to be asked again', async () => (await session.execute('return window.__asked')).length === 2);
      assert.deepEqual((await session.execute('return window.__asked'))[1],
        ['reminders.fired', { time, content: '练字', repeat: 'once', snoozed: true }]);

      const wid = await hostWindow(desktop, session.hostPid);
      await minimize(desktop, wid);
      notifications.invoke(again.id, 'default');
      await waitFor('the window to be shown again', () => windowState(desktop, wid) === 'Normal', 10000);
      await waitFor('the page to be asked for the today tab', async () =>
        (await session.execute('return window.__asked')).some(([name]) => name === 'reminders.showToday'));
      assert.equal(notifications.received().slice(before).filter(({ summary }) => summary.startsWith('⏰')).length, 2);
      assert.equal(runHost({ ...desktop.env, ...home.env }, ['--quit']).status, 0);
      await waitFor('the app to end', () => !isRunning(session.hostPid), 10000);
    } finally {
      home.remove();
    }
  });

  test('reminders missed while the app was not running are named at its start and listed for the today tab', async () => {
    const home = makeHome();
    try {
      let session = await startHost(home);
      let now = await currentMinute(session);
      if ((now.ms - now.offset * 60000) % 86400000 < 3 * 60000) {
        // Nothing of today lies before 00:02: wait for a minute that has a past.
        await delay(3 * 60000);
        now = await currentMinute(session);
      }
      await session.closeWindow();
      await waitFor('the app to end', () => !isRunning(session.hostPid), 10000);
      const earlier = (minutes) => clockOf(now.ms - minutes * 60000, now.offset);
      // The state as a run that checked two minutes ago left it.
      const file = stateFile(home);
      mkdirSync(dirname(file), { recursive: true });
      writeFileSync(file, JSON.stringify({
        version: 1,
        alarms: [{ time: earlier(1), content: '背单词', repeat: 'daily' }, { time: earlier(1), content: '同一分钟', repeat: 'daily' }],
        background: true,
        autostart: false,
        lastChecked: `${now.date}T${earlier(2)}`,
        announced: { day: now.date, minutes: [] },
        retiredOnce: [],
        missed: { day: '1970-01-01', alarms: [] },
        noticeShown: false,
        snoozed: [],
      }));
      session = await startHost(home);
      const [missed] = await notified(notifications, ({ summary, body }) => summary === '错过的提醒' && body.includes('背单词'));
      assert.equal(missed.body, `${earlier(1)} 背单词`);
      assert.deepEqual(await session.invoke('reminders.missedToday'),
        { value: { date: now.date, alarms: [{ time: earlier(1), content: '背单词' }] } });
      await finish(session);
    } finally {
      home.remove();
    }
  });

  const damaged = [
    { name: 'cut short', make: (file) => writeFileSync(file, '{"version":1,"alarms":[{"time":"07:30"') },
    { name: 'a pipe', make: (file) => spawnSync('mkfifo', [file]) },
  ];
  for (const { name, make } of damaged) {
    test(`a reminders.json that is ${name} is ignored with a log line, and the next sync replaces it`, async () => {
      const home = makeHome();
      try {
        const file = stateFile(home);
        mkdirSync(dirname(file), { recursive: true });
        make(file);
        const session = await startHost(home);
        assert.match(session.log(), new RegExp(`ignoring ${file.replace(/[.]/g, '\\.')}`));
        const settings = { alarms: [alarm('21:00', '睡觉')], background: true, autostart: false };
        assert.deepEqual(await session.invoke('reminders.sync', settings), { value: { background: true, autostart: false } });
        assert.deepEqual(readState(home).alarms, [{ time: '21:00', content: '睡觉', repeat: 'daily' }]);
        await finish(session);
      } finally {
        home.remove();
      }
    });
  }

  test('--quit with nothing running says so; without a session bus it cannot reach the running one and says that', async () => {
    const home = makeHome();
    try {
      const env = { ...desktop.env, ...home.env };
      const idle = runHost(env, ['--quit']);
      assert.deepEqual([idle.status, idle.stdout], [0, '晴川历 is not running\n']);
      const noBus = { ...env, DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(home.root, 'no-bus')}` };
      const session = await startHost(home, noBus);
      const unreachable = runHost(noBus, ['--quit']);
      assert.equal(unreachable.status, 1);
      assert.match(unreachable.stderr, /cannot be reached without a session bus/);
      assert.ok(isRunning(session.hostPid));
      await finish(session);
    } finally {
      home.remove();
    }
  });
});
