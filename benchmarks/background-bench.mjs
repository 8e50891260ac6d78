#!/usr/bin/env node
// Prints what reminding in the background costs: the proportional memory
// (PSS) of the host's whole process tree with the window open and after it
// was closed, and how often the process wakes up in a minute with no alarm
// due, once after the window closed and once started with --background (as at
// login). A wake-up is a thread that slept and ran again: the voluntary and
// involuntary context switches of every thread, from /proc. Not a test.
// Run after building: node benchmarks/background-bench.mjs [seconds]
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import {
  HostSession, endHost, hostBinary, makeHome, programOf, requirePrerequisites, startDesktop, stopProcess, waitFor,
} from '../tests/integration/lib/host-session.mjs';
import { startNotificationService } from '../tests/integration/lib/desktop-fixtures.mjs';
import { alarm, pageHandedOver } from '../tests/integration/lib/background.mjs';
import { minuteText } from '../tests/journeys/journey.mjs';
import { treeMemory } from './lib/processes.mjs';

const seconds = Number(process.argv[2] ?? 60);
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;

/** Context switches so far of each thread of `pid`, by thread id. */
function switches(pid) {
  const threads = new Map();
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    try {
      const status = readFileSync(`/proc/${pid}/task/${tid}/status`, 'utf8');
      const count = (name) => Number(status.match(new RegExp(`^${name}:\\s+(\\d+)`, 'm'))[1]);
      threads.set(tid, { name: status.match(/^Name:\s+(.*)$/m)[1], count: count('voluntary_ctxt_switches') + count('nonvoluntary_ctxt_switches') });
    } catch {
      // A thread that ended meanwhile.
    }
  }
  return threads;
}

/** Wake-ups a minute of each thread of `pid`, measured over `seconds`. */
async function wakeUps(pid) {
  const before = switches(pid);
  await delay(seconds * 1000);
  const after = switches(pid);
  const perThread = [...after].map(([tid, { name, count }]) =>
    ({ name, perMinute: ((count - (before.get(tid)?.count ?? 0)) * 60) / seconds }));
  return { total: perThread.reduce((sum, t) => sum + t.perMinute, 0), perThread };
}

function printWakeUps(label, { total, perThread }) {
  console.log(`${label}: ${total.toFixed(1)} wake-ups a minute (${perThread.map((t) => `${t.name} ${t.perMinute.toFixed(1)}`).join(', ')})`);
}

requirePrerequisites();
const home = makeHome();
const desktop = await startDesktop(home);
const notifications = await startNotificationService(desktop, join(home.root, 'notifications.jsonl'));
const session = await HostSession.start(desktop);
const pid = session.hostPid;
let login;
try {
  // One alarm, six hours away: something to remind, nothing due while measuring.
  const settings = { alarms: [alarm(minuteText(Date.now() + 6 * 3600000), '远处的提醒')], background: true, autostart: false };
  await pageHandedOver(session);
  await session.invoke('reminders.sync', settings);
  await delay(3000);
  const open = treeMemory(pid);
  await session.closeWindow();
  await waitFor('the background part', () => programOf(pid) === 'qingchuan-background', 20000);
  await delay(3000);
  const closed = treeMemory(pid);
  console.log(`seconds measured for wake-ups: ${seconds}\n`);
  console.log(`window open:   PSS ${mib(open.pss)} (${open.processes.map((p) => `${p.name} ${mib(p.pss)}`).join(', ')})`);
  console.log(`window closed: PSS ${mib(closed.pss)} (${closed.processes.map((p) => `${p.name} ${mib(p.pss)}`).join(', ')}), ` +
    `${((closed.pss / open.pss) * 100).toFixed(1)} % of the open tree`);
  printWakeUps('window closed, no alarm due', await wakeUps(pid));

  await endHost(pid);
  login = spawn(hostBinary, ['--background'], { env: desktop.env, stdio: 'ignore' });
  await waitFor('the background part', () => programOf(login.pid) === 'qingchuan-background', 20000);
  await delay(3000);
  console.log(`started with --background: PSS ${mib(treeMemory(login.pid).pss)}`);
  printWakeUps('started with --background, no alarm due', await wakeUps(login.pid));
} finally {
  await endHost(pid);
  await endHost(login?.pid);
  await stopProcess(session.driver);
  await notifications.stop();
  await desktop.stop();
  home.remove();
}
