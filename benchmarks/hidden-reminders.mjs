#!/usr/bin/env node
// Reminders while the window is not in view, on the real host: for the window
// shown, minimized (through a real window manager) and covered by another
// window, several alarms in successive minutes are seeded and each one's delay
// from the start of its minute to the desktop notification is printed, with
// what the page sees meanwhile (document.visibilityState) and how often its
// one-second timer really ticks. Runs on the wall clock: about four minutes
// per state with the default three alarms. Not a test: nothing here passes or
// fails.
//
//   node benchmarks/hidden-reminders.mjs [alarms per state, default 3] [--binary path/to/qingchuan]
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import {
  HostSession, hostBinary, makeHome, requirePrerequisites, startDesktop, waitFor,
} from '../tests/integration/lib/host-session.mjs';
import { startNotificationService } from '../tests/integration/lib/desktop-fixtures.mjs';
import { minuteText } from '../tests/journeys/journey.mjs';
import {
  TAKE_TICKS, TICK_PROBE, cover, hostWindow, minimize, requireWindowTools, restore, startWindowManager, tickFigures,
} from '../tests/integration/lib/window-states.mjs';

const args = process.argv.slice(2);
const binaryAt = args.indexOf('--binary');
const binary = binaryAt >= 0 ? args.splice(binaryAt, 2)[1] : hostBinary;
const perState = Number(args[0] ?? 3);


requirePrerequisites();
requireWindowTools();
const home = makeHome();
const desktop = await startDesktop(home);
const wm = await startWindowManager(desktop);
const notifications = await startNotificationService(desktop, join(home.root, 'notifications.jsonl'));
let host;
const rows = [];
const tickRows = [];
try {
  host = await HostSession.start(desktop, { binary });
  const wid = await hostWindow(desktop, host.hostPid);
  console.log(`host: ${binary}; window manager: Openbox; ${perState} alarms per state, one a minute\n`);

  const states = [
    { name: 'shown', enter: async () => null },
    { name: 'minimized', enter: async () => { await minimize(desktop, wid); return { stop: () => restore(desktop, wid) }; } },
    { name: 'covered', enter: () => cover(desktop) },
  ];
  for (const state of states) {
    // The first alarm's minute starts at least 15 s from now, so the window is
    // in its state well before.
    const firstMinute = Math.floor((Date.now() + 15000) / 60000) + 1;
    const minutes = Array.from({ length: perState }, (_, i) => (firstMinute + i) * 60000);
    const alarms = minutes.map((ms, i) => ({ time: minuteText(ms), content: `${state.name} ${i + 1}`, enabled: true, repeat: 'daily' }));
    await host.execute(`localStorage.setItem('qingchuan_profile_v1', JSON.stringify({ name: '小雨' }));
      localStorage.setItem('qingchuan_alarms_v1', JSON.stringify(arguments[0]));`, alarms);
    await host.command('POST', '/refresh', {});
    await host.waitForPage();
    await host.execute(TICK_PROBE);
    const entered = await state.enter();
    const from = Date.now();
    const seenBefore = notifications.received().length;
    const end = minutes[minutes.length - 1] + 60000;
    await waitFor(`the ${state.name} alarms`, () => notifications.received().length - seenBefore >= perState || Date.now() > end,
      end - Date.now() + 5000, 250);
    const to = Date.now();
    const visibility = await host.execute('return document.visibilityState');
    const ticks = await host.execute(TAKE_TICKS);
    await entered?.stop();
    const got = notifications.received().slice(seenBefore);
    for (const [i, alarm] of alarms.entries()) {
      const shown = got.find((n) => n.summary === `⏰ ${alarm.content}`);
      rows.push({ state: state.name, alarm: alarm.time, delay: shown ? shown.at - minutes[i] : null, visibility });
    }
    tickRows.push({ state: state.name, ...tickFigures(ticks, from, to) });
    // Between states the shown window needs a moment to settle after a restore.
    await delay(500);
  }
} finally {
  await host?.quit();
  await notifications.stop();
  await wm.stop();
  await desktop.stop();
  home.remove();
}

console.log('state      alarm  visibilityState  notification after the minute began');
for (const r of rows) {
  console.log(`${r.state.padEnd(10)} ${r.alarm}  ${r.visibility.padEnd(15)}  ${r.delay === null ? 'MISSED' : `${(r.delay / 1000).toFixed(2)} s`}`);
}
console.log('\none-second probe timer in the page while in that state');
console.log('state      ticks  per minute  median gap  max gap  minutes without a tick  visibilityState at ticks');
for (const t of tickRows) {
  console.log(`${t.state.padEnd(10)} ${String(t.ticks).padStart(5)}  ${t.perMinute.toFixed(1).padStart(10)}  ${`${t.medianGap} ms`.padStart(10)}  ${`${t.maxGap} ms`.padStart(7)}  ${String(t.silentMinutes).padStart(22)}  ${t.states.join(', ')}`);
}
const missed = rows.filter((r) => r.delay === null || r.delay >= 60000).length;
console.log(`\nalarms: ${rows.length}, missed or outside their minute: ${missed}`);
