// The host's reminders with a window, on the real executable: the host
// delivers each alarm's minute and asks the page to beep; the notification's
// buttons bring the window back on the today tab or remind again; closing
// with nothing to remind ends the app as before; reminders missed while the
// app was not running are named at its start; a damaged state file is
// ignored; --quit says what it did. Alarms are set to the current minute of
// the host's reminder clock, which each test puts early in a minute, so
// nothing here waits for the clock.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { spawnSync } from 'node:child_process';

import {
  HostSession, endHost, isRunning, makeHome, requirePrerequisites, runHost, startDesktop, stopProcess, waitFor,
} from './lib/host-session.mjs';
import { startNotificationService } from './lib/desktop-fixtures.mjs';
import { hostWindow, minimize, requireWindowTools, startWindowManager, windowState } from './lib/window-states.mjs';
import { Window } from './lib/journey.mjs';
import {
  alarm, handToHost, hostClock, notified, pageHandedOver, readState, stateFile,
} from './lib/background.mjs';

// Page answerers that record the host's questions in window.__asked.
const RECORD_QUESTIONS = `window.__asked = [];
  for (const name of ['reminders.fired', 'reminders.missed', 'reminders.showToday']) {
    qingchuanHost.answer(name, (detail) => { window.__asked.push([name, detail]); return true; });
  }`;

// A host's reminder clock that begins a minute two seconds after the host
// is started: the host's current minute then has the rest of a minute to go.
const earlyInAMinute = () => hostClock(2000);

describe('the host\'s reminders with a window', () => {
  let desktop;
  let base;
  let notifications;
  let wm;

  // Each test has a home of its own on the shared display and session bus,
  // and `startHost` to start hosts in it. A host with an alarm on goes on in
  // the background when its window closes, so the test's hosts are ended
  // when it ends, passed or failed: the next test shares the bus.
  async function inOwnHome(run) {
    const home = makeHome();
    const sessions = [];
    const startHost = async ({ env = { ...desktop.env, ...home.env }, clock = earlyInAMinute() } = {}) => {
      const session = await HostSession.start({ ...desktop, env }, { args: ['--snooze-seconds=3', ...clock.args] });
      sessions.push(session);
      return session;
    };
    try {
      await run(home, startHost);
    } finally {
      for (const session of sessions) await endHost(session.hostPid);
      // The host's output goes to WebKitWebDriver's pipes, so the drivers end last.
      for (const session of sessions) await stopProcess(session.driver);
      home.remove();
    }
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
    await wm?.stop();
    await notifications?.stop();
    await desktop?.stop();
    base?.remove();
  });

  // The page hands the host its alarms and the switch.
  const closings = [
    { name: 'no alarm is on', alarms: [alarm('07:00', '起床', 'daily', false)] },
    { name: '关闭窗口后继续在后台提醒 is off', alarms: [alarm('07:00', '起床')], background: false },
  ];
  for (const { name, alarms, background } of closings) {
    test(`closing the window ends the app as before when ${name}`, () => inOwnHome(async (home, startHost) => {
      const session = await startHost();
      await handToHost(new Window(session), home, alarms, background);
      await session.closeWindow();
      await waitFor('the app to end', () => !isRunning(session.hostPid), 10000);
      assert.equal(notifications.received().filter(({ summary }) => summary.startsWith('晴川历会在后台')).length, 0);
    }));
  }

  test('with the window open the host delivers the minute once, the page beeps; a once alarm stays off in the host until the page took it; 5 分钟后提醒 reminds again, 打开 brings the window back on the today tab', () => inOwnHome(async (home, startHost) => {
    const clock = earlyInAMinute();
    const session = await startHost({ clock });
    // The page has nothing of its own to hand over, and leaves the host's questions to the test.
    await handToHost(new Window(session), home, []);
    await session.execute(RECORD_QUESTIONS);
    assert.deepEqual(await session.execute('return qingchuanHost.reminders'), { hostDelivers: true });
    assert.match((await session.invoke('reminders.sync', { alarms: [{ time: '07:00' }], background: true, autostart: false })).error,
      /alarm 0 is malformed/);

    const { time } = clock.minuteNow();
    const before = notifications.received().length;
    const settings = { alarms: [alarm(time, '练字', 'once'), alarm(time, '同一分钟')], background: true, autostart: false };
    await session.invoke('reminders.sync', settings);
    const [shown] = await notified(notifications, ({ summary }) => summary === '⏰ 练字');
    // The page plays the beep, so the notification asks for no sound.
    assert.equal(shown.sound, null);
    await waitFor('the page to be asked to beep', async () => (await session.execute('return window.__asked')).length === 1);
    assert.deepEqual(await session.execute('return window.__asked'),
      [['reminders.fired', { time, content: '练字', repeat: 'once', snoozed: false }]]);
    // A list that still has the once alarm on does not switch it back on
    // in the host's copy before the page has been told.
    await session.invoke('reminders.sync', settings);
    assert.deepEqual(readState(home).alarms, [{ time, content: '同一分钟', repeat: 'daily' }]);
    assert.deepEqual(await session.invoke('reminders.takeDelivered'), { value: [{ time, content: '练字' }] });
    assert.deepEqual(await session.invoke('reminders.takeDelivered'), { value: [] });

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
  }));

  test('reminders missed while the app was not running are named at its start and listed for the today tab', () => inOwnHome(async (home, startHost) => {
    // Half a minute to start the host in; nothing of today lies before
    // 00:02, so the host's clock goes on to a minute that has a past.
    let clock = hostClock(30000);
    if (clock.minuteNow().time < '00:03') clock = hostClock(30000, 3);
    const now = clock.minuteNow();
    const [missedAt, checkedAt] = [clock.minuteNow(1).time, clock.minuteNow(2).time];
    // The state as a run that checked two minutes ago left it.
    const file = stateFile(home);
    mkdirSync(dirname(file), { recursive: true });
    writeFileSync(file, JSON.stringify({
      version: 1,
      alarms: [{ time: missedAt, content: '背单词', repeat: 'daily' }, { time: missedAt, content: '同一分钟', repeat: 'daily' }],
      background: true,
      autostart: false,
      lastChecked: `${now.date}T${checkedAt}`,
      announced: { day: now.date, minutes: [] },
      retiredOnce: [],
      missed: { day: '1970-01-01', alarms: [] },
      noticeShown: false,
      snoozed: [],
    }));
    const session = await startHost({ clock });
    const [missed] = await notified(notifications, ({ summary, body }) => summary === '错过的提醒' && body.includes('背单词'));
    assert.equal(missed.body, `${missedAt} 背单词`);
    assert.deepEqual(await session.invoke('reminders.missedToday'),
      { value: { date: now.date, alarms: [{ time: missedAt, content: '背单词' }] } });
  }));

  const damaged = [
    { name: 'cut short', make: (file) => writeFileSync(file, '{"version":1,"alarms":[{"time":"07:30"') },
    { name: 'a pipe', make: (file) => spawnSync('mkfifo', [file]) },
  ];
  for (const { name, make } of damaged) {
    test(`a reminders.json that is ${name} is ignored with a log line, and the next sync replaces it`, () => inOwnHome(async (home, startHost) => {
      const file = stateFile(home);
      mkdirSync(dirname(file), { recursive: true });
      make(file);
      const session = await startHost();
      assert.match(session.log(), new RegExp(`ignoring ${file.replace(/[.]/g, '\\.')}`));
      await pageHandedOver(session);
      const settings = { alarms: [alarm('21:00', '睡觉')], background: true, autostart: false };
      assert.deepEqual(await session.invoke('reminders.sync', settings), { value: { background: true, autostart: false } });
      assert.deepEqual(readState(home).alarms, [{ time: '21:00', content: '睡觉', repeat: 'daily' }]);
    }));
  }

  test('--quit with nothing running says so; without a session bus it cannot reach the running one and says that', () => inOwnHome(async (home, startHost) => {
    const env = { ...desktop.env, ...home.env };
    const idle = runHost(env, ['--quit']);
    assert.deepEqual([idle.status, idle.stdout], [0, '晴川历 is not running\n']);
    const noBus = { ...env, DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(home.root, 'no-bus')}` };
    const session = await startHost({ env: noBus });
    const unreachable = runHost(noBus, ['--quit']);
    assert.equal(unreachable.status, 1);
    assert.match(unreachable.stderr, /cannot be reached without a session bus/);
    assert.ok(isRunning(session.hostPid));
  }));
});
