// Reminders with the window closed, started at login, and across sleep, on
// the real host: three desktops (each its own display, session bus and
// notification service, one with logind on a stand-in system bus), each
// test's host started with its reminder clock put just before a minute, so
// that each test waits seconds for its alarm's minute. A later minute is
// reached by a later start on a clock moved further on, and a sleep lasts two
// minutes more on the sleeping host's clock than it does on the wall.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import {
  HostSession, endHost, hostBinary, isRunning, makeHome, programOf, requirePrerequisites, runHost, startDesktop, stopProcess,
  waitFor,
} from './lib/host-session.mjs';
import { startLogind, startNotificationService } from './lib/desktop-fixtures.mjs';
import { Window } from './lib/journey.mjs';
import {
  alarm, handToHost, hostClock, notified, pageHandedOver, readState, waitUntil, windowsOf,
} from './lib/background.mjs';

const SNOOZE = '--snooze-seconds=3';
// Time for the three hosts to start side by side and load their pages
// before their clocks reach a minute.
const START_LEAD = 16000;

async function openPlace(name, { logind = false, args = [] } = {}) {
  const home = makeHome();
  const desktop = await startDesktop(home);
  const notifications = await startNotificationService(desktop, join(home.root, 'notifications.jsonl'));
  const sleep = logind ? await startLogind(desktop) : null;
  const env = sleep ? sleep.env : desktop.env;
  return { name, home, desktop, notifications, sleep, env, args, pids: [], drivers: [] };
}

/**
 * Starts the place's host on a reminder clock that reaches a minute
 * START_LEAD from now; `minute` is its first minute at least `marginMs` from
 * when the host is ready. A host that started too slowly for the first one
 * would leave the test waiting a whole minute more, so it is started again on
 * a fresh clock instead (twice at most).
 */
async function startOnClock(place, marginMs) {
  for (let attempt = 1; ; attempt += 1) {
    const clock = hostClock(START_LEAD);
    const first = clock.minuteAhead(0);
    const session = await HostSession.start({ ...place.desktop, env: place.env }, { args: [SNOOZE, ...clock.args, ...place.args] });
    const minute = clock.minuteAhead(marginMs);
    if (minute.start === first.start || attempt === 3) {
      place.drivers.push(session);
      place.pids.push(session.hostPid);
      return { session, clock, minute };
    }
    await session.quit();
  }
}

async function closePlace(place) {
  if (!place) return;
  for (const pid of place.pids) await endHost(pid);
  // The host's output goes to WebKitWebDriver's pipes, so the drivers end last.
  for (const session of place.drivers) await stopProcess(session.driver);
  await place.sleep?.stop();
  await place.notifications?.stop();
  await place.desktop?.stop();
  place.home?.remove();
}

/** `qingchuan --background` as the login entry starts it; `output()` is what it said. */
function startAtLogin(place, args) {
  const child = spawn(hostBinary, ['--background', SNOOZE, ...args], { env: place.env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (d) => { output += d; });
  child.stderr.on('data', (d) => { output += d; });
  place.pids.push(child.pid);
  return { child, output: () => output };
}

const reminder = (content) => ({ summary }) => summary === `⏰ ${content}`;
const NOTE = '晴川历会在后台继续提醒';
const WATCHING_FOR_SLEEP = 'watching the system bus for sleep';

/** The host's last checked minute lies past `minute`'s. */
const checkedPast = (home, minute) => readState(home)?.lastChecked > `${minute.date}T${minute.time}`;

describe('reminders in the background', { concurrency: true }, () => {
  let closed;
  let login;
  let asleep;

  before(async () => {
    requirePrerequisites();
    [closed, login, asleep] = await Promise.all([
      openPlace('window closed'), openPlace('login'), openPlace('asleep', { logind: true, args: ['--sleep-adds-seconds=120'] })]);
  });

  after(async () => {
    await Promise.all([closePlace(closed), closePlace(login), closePlace(asleep)]);
  });

  test('with the window closed: a first-time note with 退出, exactly one reminder at its minute (the first saved), no window; 5 分钟后提醒 and 打开; the once alarm is off in the page after the next start', async () => {
    const { desktop, notifications, env, home } = closed;
    // Time to hand the alarms over and close the window before the minute.
    const { session, clock, minute } = await startOnClock(closed, 6000);
    const pid = session.hostPid;
    const once = alarm(minute.time, '喝水', 'once');
    const alarms = [once, alarm(minute.time, '同一分钟的第二个'), alarm('07:00', '关着的', 'daily', false)];
    await handToHost(new Window(session), home, alarms);
    await session.closeWindow();

    const [note] = await notified(notifications, ({ summary }) => summary === NOTE);
    assert.deepEqual(note.actions, [['quit', '退出']]);
    assert.ok(isRunning(pid));
    await waitFor('the background part', () => programOf(pid) === 'qingchuan-background');
    assert.deepEqual(windowsOf(desktop, pid), []);

    await waitUntil(minute.start);
    const [shown] = await notified(notifications, reminder('喝水'));
    assert.ok(shown.at >= minute.start && shown.at < minute.start + 60000, `shown ${shown.at - minute.start} ms after ${minute.time}`);
    assert.deepEqual(
      { body: shown.body, urgency: shown.urgency, resident: shown.resident, sound: shown.sound, actions: shown.actions },
      { body: `提醒时间 ${minute.time}`, urgency: 2, resident: true, sound: 'alarm-clock-elapsed',
        actions: [['default', '打开'], ['snooze', '5 分钟后提醒']] });

    const pressed = Date.now();
    notifications.invoke(shown.id, 'snooze');
    const [, again] = await notified(notifications, reminder('喝水'), 2);
    assert.equal(again.body, `提醒时间 ${minute.time}`);
    // Three seconds counted in whole seconds of the wall clock.
    assert.ok(again.at - pressed >= 2000, `snoozed for ${again.at - pressed} ms`);

    notifications.invoke(again.id, 'default');
    await waitFor('the window to open again', () => windowsOf(desktop, pid).length > 0, 20000, 200);
    assert.equal(programOf(pid), 'qingchuan');
    // Its page takes the once alarm that went off.
    await waitFor('the page to take the delivered once alarm', () => readState(home).retiredOnce.length === 0);
    assert.equal(runHost(env, ['--quit']).status, 0);
    await waitFor('the app to end', () => !isRunning(pid), 10000);

    // The next start, on a clock past the alarm's minute: the page has the
    // once alarm off and the host's copy is without it; of that minute the
    // second alarm stayed silent, the once alarm went off once (and once
    // more when asked to), and nothing was missed.
    const next = await HostSession.start({ ...desktop, env }, { args: [SNOOZE, ...clock.movedOn(60000)] });
    closed.drivers.push(next);
    closed.pids.push(next.hostPid);
    assert.deepEqual((await new Window(next).storage()).qingchuan_alarms_v1, [{ ...once, enabled: false }, ...alarms.slice(1)]);
    assert.ok(checkedPast(home, minute), `last checked ${readState(home).lastChecked}`);
    assert.deepEqual(readState(home).alarms, [{ time: minute.time, content: '同一分钟的第二个', repeat: 'daily' }]);
    assert.deepEqual(await next.invoke('reminders.takeDelivered'), { value: [] });
    assert.equal(notifications.received().filter(reminder('同一分钟的第二个')).length, 0);
    assert.equal(notifications.received().filter(reminder('喝水')).length, 2);
    assert.equal(notifications.received().filter(({ summary }) => summary === '错过的提醒').length, 0);
  });

  test('started at login with --background: no window, the light part, exactly one reminder at its minute; the login entry comes and goes; a later start opens the window', async () => {
    const { desktop, notifications, env, home } = login;
    const entry = join(home.config, 'autostart', 'com.qingchuan.app.desktop');
    // Time to write and remove the login entry and start at login before the minute.
    const { session, clock, minute } = await startOnClock(login, 8000);
    const settings = (autostart) => ({ alarms: [alarm(minute.time, '收拾书包')], background: true, autostart });

    await pageHandedOver(session);
    assert.deepEqual(await session.invoke('reminders.sync', settings(true)), { value: { background: true, autostart: true } });
    const validated = spawnSync('desktop-file-validate', [entry], { encoding: 'utf8' });
    assert.equal(validated.status, 0, validated.stdout + validated.stderr);
    const text = readFileSync(entry, 'utf8');
    assert.match(text, new RegExp(`^Exec=${hostBinary.replace(/[/.]/g, '\\$&')} --background$`, 'm'));
    assert.match(text, /^Name=晴川历$/m);
    assert.deepEqual(await session.invoke('reminders.sync', settings(false)), { value: { background: true, autostart: false } });
    assert.equal(existsSync(entry), false);

    // The window part ends on --quit rather than going on in the background.
    assert.equal(runHost(env, ['--quit']).status, 0);
    await waitFor('the window part to end', () => !isRunning(session.hostPid), 10000);

    const started = startAtLogin(login, clock.args);
    await waitFor('the background part', () => programOf(started.child.pid) === 'qingchuan-background');
    assert.ok(Date.now() < minute.start, 'set up too slowly to see the minute come');

    await waitUntil(minute.start);
    const [shown] = await notified(notifications, reminder('收拾书包')).catch((error) => {
      throw new Error(`${error.message}\n--- host output ---\n${started.output()}\n--- state ---\n${JSON.stringify(readState(home))}`);
    });
    assert.ok(shown.at >= minute.start && shown.at < minute.start + 60000, `shown ${shown.at - minute.start} ms after ${minute.time}`);
    assert.equal(shown.body, `提醒时间 ${minute.time}`);
    assert.ok(isRunning(started.child.pid));
    assert.deepEqual(windowsOf(desktop, started.child.pid), []);
    // A start at login explains nothing: the window was never closed.
    assert.equal(notifications.received().filter(({ summary }) => summary === NOTE).length, 0);
    assert.equal(runHost(env, ['--quit']).status, 0);
    await waitFor('the app to end', () => started.child.exitCode !== null, 15000);
    assert.equal(started.child.exitCode, 0);

    // At the next login, on a clock past that minute: nothing of it came
    // again or was missed; a later start opens the window.
    const later = startAtLogin(login, clock.movedOn(60000));
    await waitFor('the later start to check a later minute', () => checkedPast(home, minute));
    assert.equal(notifications.received().filter(reminder('收拾书包')).length, 1);
    assert.equal(notifications.received().filter(({ summary }) => summary === '错过的提醒').length, 0);
    const again = runHost(env, []);
    assert.equal(again.status, 0, again.stderr);
    await waitFor('the window', () => windowsOf(desktop, later.child.pid).length > 0, 20000, 200);
    assert.equal(runHost(env, ['--quit']).status, 0);
    await waitFor('the app to end', () => later.child.exitCode !== null, 15000);
    assert.equal(later.child.exitCode, 0, later.output());
  });

  test('asleep across the minute: on waking, one 错过的提醒 names it, and it is not announced late; 退出 ends the app', async () => {
    const { notifications, sleep } = asleep;
    // Time to hand the alarm over, close the window and go to sleep before the minute.
    const { session, minute } = await startOnClock(asleep, 8000);
    const pid = session.hostPid;
    await pageHandedOver(session);
    await session.invoke('reminders.sync', { alarms: [alarm(minute.time, '午睡')], background: true, autostart: false });
    const closedAt = session.log().length;
    await session.closeWindow();
    await waitFor('the background part', () => programOf(pid) === 'qingchuan-background');
    // A sleep before the background part has subscribed would go unseen.
    await waitFor('the background part to watch for sleep', () => session.log().slice(closedAt).includes(WATCHING_FOR_SLEEP));
    assert.ok(Date.now() < minute.start - 1000, 'set up too slowly to sleep before the minute');
    await sleep.sleep();

    // The minute begins while asleep; waking up moves the host's clock two
    // minutes on, as a sleep that long would, so it has passed by then.
    await waitUntil(minute.start + 2000);
    assert.equal(notifications.received().filter(reminder('午睡')).length, 0);
    await sleep.wake();
    const [missed] = await notified(notifications, ({ summary }) => summary === '错过的提醒').catch((error) => {
      throw new Error(`${error.message}\n--- host output ---\n${session.log()}\n--- state ---\n${JSON.stringify(readState(asleep.home))}`);
    });
    assert.equal(missed.body, `${minute.time} 午睡`);
    assert.deepEqual(missed.actions, [['default', '打开']]);
    await delay(1000);
    assert.equal(notifications.received().filter(({ summary }) => summary === '错过的提醒').length, 1);
    assert.equal(notifications.received().filter(reminder('午睡')).length, 0);

    // 退出 on the first-time note ends it.
    const [note] = notifications.received().filter(({ summary }) => summary === NOTE);
    assert.ok(isRunning(pid));
    notifications.invoke(note.id, 'quit');
    await waitFor('the app to end', () => !isRunning(pid), 10000);
  });
});
