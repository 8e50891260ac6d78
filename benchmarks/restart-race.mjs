#!/usr/bin/env node
// Quitting and starting again at once: the real app under Xvfb on a private
// session bus, quit with `qingchuan --quit` (which returns once the running
// one has the request) and started again 0–60 ms later, N times. Prints
// what each start did; every start should open its own window, some after
// asking the bus again while the ending one leaves it. Asserts nothing.
//
//   npm run build && cmake --build build && node benchmarks/restart-race.mjs [rounds]
import { spawn, spawnSync } from 'node:child_process';
import { setTimeout as delay } from 'node:timers/promises';
import {
  endHost, hostBinary, isRunning, makeHome, requirePrerequisites, startDesktop, waitFor,
} from '../tests/integration/lib/host-session.mjs';

const rounds = Number(process.argv[2] ?? 20);
requirePrerequisites();
const home = makeHome();
const desktop = await startDesktop(home);
const { env } = desktop;

const windowOf = (pid) => spawnSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], { env, encoding: 'utf8' }).stdout.trim();

/** Starts the app; `output()` is what it wrote to stderr so far. */
function start() {
  let output = '';
  const app = spawn(hostBinary, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  app.stderr.on('data', (data) => { output += data; });
  return { pid: app.pid, output: () => output };
}

const counts = { window: 0, 'asked again': 0, 'no window': 0 };
try {
  let running = start();
  await waitFor('the first window', () => windowOf(running.pid), 30000);
  for (let round = 0; round < rounds; round++) {
    spawnSync(hostBinary, ['--quit'], { env, stdio: 'ignore' });
    await delay((round * 7) % 60);
    const next = start();
    const shown = await waitFor('a window', () => windowOf(next.pid) || (!isRunning(next.pid) && 'ended'), 30000).catch(() => 'none');
    const opened = shown !== 'ended' && shown !== 'none';
    counts[opened ? 'window' : 'no window'] += 1;
    if (/asking again/.test(next.output())) counts['asked again'] += 1;
    if (!opened) console.log(`round ${round}: no window\n${next.output()}`);
    await endHost(running.pid);
    running = next;
  }
  spawnSync(hostBinary, ['--quit'], { env });
  await endHost(running.pid);
} finally {
  await desktop.stop();
  home.remove();
}
console.log(`${rounds} starts right after a quit: ${counts.window} opened their window (${counts['asked again']} after asking again), ${counts['no window']} did not`);
