// Reminders with the window closed, started at login, and across sleep, on
// the real host: three desktops (each its own display, session bus and
// notification service, one with logind on a stand-in system bus) share one
// alarm minute just ahead of the wall clock, which the host offers no way to
// move, so the whole file waits for that minute once.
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
import {
  alarm, minuteAhead, notified, readState, waitUntil, windowsOf,
} from './lib/background.mjs';

const SNOOZE = '--snooze-seconds=3';

async function openPlace(name, { logind = false } = {}) {
  const home = makeHome();
  const desktop = await startDesktop(home);
  const notifications = await startNotificationService(desktop, join(home.root, 'notifications.jsonl'));
  const sleep = logind ? await startLogind(desktop) : null;
  const env = sleep ? sleep.env : desktop.env;
  const session = await HostSession.start({ ...desktop, env }, { args: [SNOOZE] });
  return { name, home, desktop, notifications, sleep, env, session, pids: [session.hostPid], drivers: [session] };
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

const reminder = (content) => ({ summary }) => summary === `⏰ ${content}`;

describe('reminders in the background', { concurrency: true }, () => {
  let closed;
  let login;
  let asleep;
  let minute;  // { start, time }: the shared alarm minute

  before(async () => {
    requirePrerequisites();
    [closed, login, asleep] = await Promise.all([
      openPlace('window closed'), openPlace('login'), openPlace('asleep', { logind: true })]);
    // Enough lead for every place to be set up before the minute begins.
    minute = await minuteAhead(closed.session, 20000);
  });

  after(async () => {
    await Promise.all([closePlace(closed), closePlace(login), closePlace(asleep)]);
  });

  test('with the window closed: a first-time note with 退出, exactly one reminder at its minute (the first saved), no window; 5 分钟后提醒 and 打开', async () => {
    const { session, desktop, notifications, env } = closed;
    const pid = session.hostPid;
    const synced = await session.invoke('reminders.sync', {
      alarms: [alarm(minute.time, '喝水', 'once'), alarm(minute.time, '同一分钟的第二个'), alarm('07:00', '关着的', 'daily', false)],
      background: true,
      autostart: false,
    });
    assert.deepEqual(synced, { value: { background: true, autostart: false } });
    await session.closeWindow();

    const [note] = await notified(notifications, ({ summary }) => summary === '晴川历会在后台继续提醒');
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

    // Past the minute: the second alarm of that minute stayed silent, the once alarm went off once.
    await waitUntil(minute.start + 61000);
    assert.equal(notifications.received().filter(reminder('同一分钟的第二个')).length, 0);
    assert.equal(notifications.received().filter(reminder('喝水')).length, 2);

    assert.equal(runHost(env, ['--quit']).status, 0);
    await waitFor('the app to end', () => !isRunning(pid), 10000);

    // The next start: the page learns the once alarm went off; a list that
    // still has it on does not switch it back on in the host's copy.
    const next = await HostSession.start({ ...desktop, env }, { args: [SNOOZE] });
    closed.drivers.push(next);
    closed.pids.push(next.hostPid);
    const once = alarm(minute.time, '喝水', 'once');
    assert.deepEqual(await next.invoke('reminders.sync', { alarms: [once], background: true, autostart: false }),
      { value: { background: true, autostart: false } });
    assert.deepEqual(readState(closed.home).alarms, []);
    assert.deepEqual(await next.invoke('reminders.takeDelivered'), { value: [{ time: minute.time, content: '喝水' }] });
    assert.deepEqual(await next.invoke('reminders.takeDelivered'), { value: [] });
    await next.invoke('reminders.sync', { alarms: [{ ...once, enabled: false }], background: true, autostart: false });
    assert.deepEqual(readState(closed.home).retiredOnce, []);
  });

  test('started at login with --background: no window, the light part, exactly one reminder at its minute; the login entry comes and goes; a later start opens the window', async () => {
    const { session, desktop, notifications, env, home } = login;
    const entry = join(home.config, 'autostart', 'com.qingchuan.app.desktop');
    const settings = (autostart) => ({ alarms: [alarm(minute.time, '收拾书包')], background: true, autostart });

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

    const started = spawn(hostBinary, ['--background', SNOOZE], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    started.stdout.on('data', (d) => { output += d; });
    started.stderr.on('data', (d) => { output += d; });
    login.pids.push(started.pid);
    await waitFor('the background part', () => programOf(started.pid) === 'qingchuan-background');
    assert.ok(Date.now() < minute.start, 'set up too slowly to see the minute come');

    await waitUntil(minute.start);
    const [shown] = await notified(notifications, reminder('收拾书包')).catch((error) => {
      throw new Error(`${error.message}\n--- host output ---\n${output}\n--- state ---\n${JSON.stringify(readState(home))}`);
    });
    assert.ok(shown.at >= minute.start && shown.at < minute.start + 60000, `shown ${shown.at - minute.start} ms after ${minute.time}`);
    assert.equal(shown.body, `提醒时间 ${minute.time}`);
    assert.ok(isRunning(started.pid));
    assert.deepEqual(windowsOf(desktop, started.pid), []);
    // A start at login explains nothing: the window was never closed.
    assert.equal(notifications.received().filter(({ summary }) => summary === '晴川历会在后台继续提醒').length, 0);

    await waitUntil(minute.start + 61000);
    assert.equal(notifications.received().filter(reminder('收拾书包')).length, 1);

    const again = runHost(env, []);
    assert.equal(again.status, 0, again.stderr);
    await waitFor('the window', () => windowsOf(desktop, started.pid).length > 0, 20000, 200);
    assert.equal(runHost(env, ['--quit']).status, 0);
    await waitFor('the app to end', () => started.exitCode !== null, 15000);
    assert.equal(started.exitCode, 0);
  });

  test('asleep across the minute: on waking, one 错过的提醒 names it, and it is not announced late; 退出 ends the app', async () => {
    const { session, notifications, sleep } = asleep;
    const pid = session.hostPid;
    await session.invoke('reminders.sync', { alarms: [alarm(minute.time, '午睡')], background: true, autostart: false });
    await session.closeWindow();
    await waitFor('the background part', () => programOf(pid) === 'qingchuan-background');
    // The background part watches the system bus from its start.
    await delay(1000);
    assert.ok(Date.now() < minute.start - 1000, 'set up too slowly to sleep before the minute');
    await sleep.sleep();

    await waitUntil(minute.start + 61000);
    assert.equal(notifications.received().filter(reminder('午睡')).length, 0);
    await sleep.wake();
    const [missed] = await notified(notifications, ({ summary }) => summary === '错过的提醒');
    assert.equal(missed.body, `${minute.time} 午睡`);
    assert.deepEqual(missed.actions, [['default', '打开']]);
    await delay(1000);
    assert.equal(notifications.received().filter(({ summary }) => summary === '错过的提醒').length, 1);
    assert.equal(notifications.received().filter(reminder('午睡')).length, 0);

    // 退出 on the first-time note ends it.
    const [note] = notifications.received().filter(({ summary }) => summary === '晴川历会在后台继续提醒');
    assert.ok(isRunning(pid));
    notifications.invoke(note.id, 'quit');
    await waitFor('the app to end', () => !isRunning(pid), 10000);
  });
});
