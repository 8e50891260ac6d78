#!/usr/bin/env node
// Prints figures for the desktop host: executable size, time from start to the
// page's load event, and resident memory (RSS and PSS) of the host with its web
// and network processes, with hardware acceleration off and on. Not a test:
// nothing here passes or fails. Run after building: node benchmarks/host-bench.mjs [runs]
import { statSync } from 'node:fs';
import { setTimeout as delay } from 'node:timers/promises';

import { HostSession, hostBinary, makeHome, requirePrerequisites, startDesktop } from '../tests/integration/lib/host-session.mjs';
import { median, treeMemory } from './lib/processes.mjs';

const runs = Number(process.argv[2] ?? 3);

requirePrerequisites();
console.log(`executable: ${hostBinary}, ${(statSync(hostBinary).size / 1024).toFixed(0)} KiB`);
console.log(`runs per setting: ${runs} (fresh profile each run; median shown)\n`);

const settings = [['off', '--hardware-acceleration=off'], ['on', '--hardware-acceleration=on']];
// "on-first" swaps the order, to see how much the first setting pays for cold caches.
if (process.argv[3] === 'on-first') settings.reverse();
for (const [label, flag] of settings) {
  const loads = [];
  const totals = { rss: [], pss: [] };
  let breakdown = [];
  for (let i = 0; i < runs; i += 1) {
    const home = makeHome();
    const desktop = await startDesktop(home);
    const started = Date.now();
    const host = await HostSession.start(desktop, { args: [flag] });
    try {
      const loadEnd = await host.execute('return performance.timing.loadEventEnd');
      loads.push(loadEnd - started);
      // Let the page settle after its first paint before memory is read.
      await delay(2000);
      const tree = treeMemory(host.hostPid);
      breakdown = tree.processes;
      totals.rss.push(tree.rss);
      totals.pss.push(tree.pss);
    } finally {
      await host.quit();
      await desktop.stop();
      home.remove();
    }
  }
  console.log(`hardware acceleration ${label}:`);
  console.log(`  start to load event: median ${median(loads)} ms (runs: ${loads.join(', ')} ms; includes WebDriver's launch)`);
  console.log(`  memory, all processes: RSS ${(median(totals.rss) / 1024).toFixed(1)} MiB, PSS ${(median(totals.pss) / 1024).toFixed(1)} MiB`);
  for (const p of breakdown) console.log(`    ${p.name.padEnd(18)} RSS ${(p.rss / 1024).toFixed(1)} MiB, PSS ${(p.pss / 1024).toFixed(1)} MiB`);
}
