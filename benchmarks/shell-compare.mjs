#!/usr/bin/env node
// The desktop host against a bundled-browser shell, side by side in one run.
// Debian's Chromium in app mode (--app= on a loopback server serving the same
// ui/dist) stands in for Electron-class shells. Both start with a fresh
// profile under the same private X server and session bus, without GPU
// (the host with --hardware-acceleration=off, Chromium with --disable-gpu),
// in turns, so neither always starts second with warm caches.
//
// Figures, each the median over the runs:
// - start to first render: from the process's start (read from /proc) to the
//   page's first contentful paint (performance.timeOrigin + the paint entry),
//   the same paint-timing entry in both engines, and to the first frame drawn
//   with the records in it (the page's own `first-frame` mark; a browser may
//   paint the document before its script has run);
// - memory after load: RSS and PSS summed over the whole process tree, read
//   2 s after the page's load event (PSS shares each shared page out among the
//   processes that map it, so it adds up; RSS counts shared pages in each);
//   PSS also shares pages with other programs running beside (another
//   WebKit, another Chromium), so "PSS alone" counts every page of the tree
//   once, shared only within the tree: the figure on an otherwise idle
//   machine, steady however busy this one is (needs root).
// Both are driven by their automation channel (WebKitWebDriver for the host,
// the DevTools protocol for Chromium), which is open in both while measuring.
// Also printed: the executables' sizes and the page's transferred size.
// Not a test: nothing here passes or fails.
//
// With --before DIR (a checkout of an earlier commit with its host built in
// DIR/build), that host takes its turns too and is printed beside.
//
//   npm run build && cmake --build build && node benchmarks/shell-compare.mjs [runs] [--before DIR]
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import os, { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';
import { setTimeout as delay } from 'node:timers/promises';
import { chromium as playwright } from 'playwright-core';

import {
  HostSession, hostBinary, isRunning, makeHome, requirePrerequisites, startDesktop, stopProcess, waitFor,
} from '../tests/integration/lib/host-session.mjs';
import { CHROMIUM_ARGS } from '../tests/lib/app.mjs';
import { startStaticServer } from '../tests/lib/static-server.mjs';
import { DIST, printPageTransfer } from './lib/page-size.mjs';
import { descendants, median, startedAt, treeMemory, treeMemoryAlone } from './lib/processes.mjs';

const { values: options, positionals } = parseArgs({ options: { before: { type: 'string' } }, allowPositionals: true });
const runs = Number(positionals[0] ?? 5);
const CHROMIUM = '/usr/bin/chromium';
// The wrapper script above execs this binary.
const CHROMIUM_BINARY = '/usr/lib/chromium/chromium';
const SETTLE_MS = 2000;

// Read in the page once it has loaded: when it started (epoch ms), its first
// contentful paint and its first frame drawn after that, and its load event.
const PAGE_TIMES = `(() => {
  const paint = performance.getEntriesByName('first-contentful-paint')[0];
  const frame = performance.getEntriesByName('first-frame')[0];
  return JSON.stringify({ origin: performance.timeOrigin, paint: paint ? paint.startTime : null, frame: frame ? frame.startTime : null,
    load: performance.timing.loadEventEnd });
})()`;

/** Memory of a process tree: RSS and PSS, and PSS as if alone on the machine. */
function memoryOf(pid) {
  const memory = treeMemory(pid);
  const alone = treeMemoryAlone(pid);
  return { ...memory, alone: alone?.alone ?? NaN, processes: memory.processes.map((p, i) => ({ ...p, alone: alone?.processes[i]?.alone ?? NaN })) };
}

async function measureHost(desktop, binary) {
  const host = await HostSession.start(desktop, { binary, args: ['--hardware-acceleration=off'] });
  try {
    const started = startedAt(host.hostPid);
    await waitFor('the load event', async () => (await host.execute('return performance.timing.loadEventEnd')) > 0);
    await delay(SETTLE_MS);
    const memory = memoryOf(host.hostPid);
    const times = JSON.parse(await host.execute(`return ${PAGE_TIMES}`));
    return { started, times, memory };
  } finally {
    await host.quit();
  }
}

async function endAll(pids) {
  const alive = () => pids.filter(isRunning);
  for (let i = 0; i < 50 && alive().length; i++) await delay(100);
  for (const pid of alive()) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // Ended meanwhile.
    }
  }
}

async function measureChromium(desktop, url) {
  const profile = mkdtempSync(join(tmpdir(), 'qingchuan-chromium-'));
  const args = [...CHROMIUM_ARGS, '--no-default-browser-check', '--password-store=basic', `--user-data-dir=${profile}`,
    '--remote-debugging-port=0', `--app=${url}`];
  const browser = spawn(CHROMIUM, args, { env: desktop.env, stdio: 'ignore' });
  let cdp = null;
  try {
    const started = startedAt(browser.pid);
    // Chromium names its DevTools port in the profile once it listens.
    const portFile = join(profile, 'DevToolsActivePort');
    const port = await waitFor('Chromium\'s DevTools port', () => existsSync(portFile) && readFileSync(portFile, 'utf8').split('\n')[0]);
    cdp = await playwright.connectOverCDP(`http://127.0.0.1:${port}`);
    const page = await waitFor('the app page', () => cdp.contexts().flatMap((c) => c.pages()).find((p) => p.url() === url));
    await waitFor('the load event', () => page.evaluate(() => performance.timing.loadEventEnd > 0));
    await delay(SETTLE_MS);
    const memory = memoryOf(browser.pid);
    const times = JSON.parse(await page.evaluate(PAGE_TIMES));
    return { started, times, memory };
  } finally {
    // Closing the CDP connection leaves the browser running; it is ended by its
    // id, and its helper processes are waited for (ended by id if they linger)
    // before the profile they write into is removed.
    await cdp?.close().catch(() => {});
    const helpers = descendants(browser.pid);
    await stopProcess(browser);
    await endAll(helpers);
    rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  }
}

// A cache writer of the run just ended may still be finishing its last file.
async function removeHome(home) {
  try {
    home.remove();
  } catch {
    await delay(500);
    home.remove();
  }
}

requirePrerequisites();
if (!existsSync(CHROMIUM)) throw new Error(`${CHROMIUM} is missing`);
if (!existsSync(join(DIST, 'index.html'))) throw new Error('ui/dist is missing: npm run build');

// The shells in the order of the first run: the host, the earlier host when
// asked for, Chromium. Later runs turn the order round.
const shells = [{ name: 'host', binary: hostBinary }];
if (options.before) {
  const binary = join(resolve(options.before), 'build', 'qingchuan');
  if (!existsSync(binary)) throw new Error(`${binary} is missing: build the earlier host`);
  shells.push({ name: 'before', binary });
}
shells.push({ name: 'chromium' });

const server = await startStaticServer(DIST);
const url = `${server.url}index.html`;
const figures = Object.fromEntries(shells.map(({ name }) => [name, []]));
const mib = (kib) => (kib / 1024).toFixed(1);
for (let run = 0; run < runs; run++) {
  const order = run % 2 === 0 ? shells : [...shells].reverse();
  for (const shell of order) {
    const home = makeHome();
    const desktop = await startDesktop(home);
    try {
      const result = shell.binary ? await measureHost(desktop, shell.binary) : await measureChromium(desktop, url);
      figures[shell.name].push(result);
      const { started, times, memory } = result;
      console.log(`run ${run + 1} ${shell.name.padEnd(8)} first paint ${Math.round(times.origin + times.paint - started)} ms, load ${Math.round(times.load - started)} ms, ` +
        `RSS ${mib(memory.rss)} MiB, PSS ${mib(memory.pss)} MiB, PSS alone ${mib(memory.alone)} MiB (${memory.processes.length} processes), ` +
        `load average ${os.loadavg()[0].toFixed(1)}`);
    } finally {
      await desktop.stop();
      await removeHome(home);
    }
  }
}
await server.close();

const summary = (list) => ({
  paint: median(list.map(({ started, times }) => times.origin + times.paint - started)),
  frame: median(list.map(({ started, times }) => (times.frame === null ? NaN : times.origin + times.frame - started))),
  load: median(list.map(({ started, times }) => times.load - started)),
  rss: median(list.map(({ memory }) => memory.rss)) / 1024,
  pss: median(list.map(({ memory }) => memory.pss)) / 1024,
  alone: median(list.map(({ memory }) => memory.alone)) / 1024,
});
const summaries = Object.fromEntries(shells.map(({ name }) => [name, summary(figures[name])]));
const hosts = shells.filter((shell) => shell.binary).map((shell) => shell.name);
const cell = (text) => text.padStart(12);
console.log(`\nmedian of ${runs} runs each (fresh profile per run, no GPU)`);
console.log(`${''.padEnd(34)}${shells.map((shell) => cell(shell.name)).join('')}${hosts.map((name) => cell(`${name} ÷ chr.`)).join('')}`);
for (const [key, label, unit] of [
  ['paint', 'start to first contentful paint', 'ms'],
  ['frame', 'start to the first frame drawn', 'ms'],
  ['load', 'start to load event', 'ms'],
  ['rss', 'RSS, whole process tree', 'MiB'],
  ['pss', 'PSS, whole process tree', 'MiB'],
  ['alone', 'PSS alone, whole process tree', 'MiB'],
]) {
  const values = shells.map(({ name }) => summaries[name][key]);
  const ratios = hosts.map((name) => (summaries[name][key] / summaries.chromium[key]).toFixed(2));
  console.log(`${label.padEnd(34)}${values.map((v) => cell(`${v.toFixed(unit === 'ms' ? 0 : 1)} ${unit}`)).join('')}${ratios.map(cell).join('')}`);
}
for (const { name } of shells) {
  console.log(`${name} processes (last run):`);
  for (const p of figures[name].at(-1).memory.processes) {
    console.log(`  ${p.name.padEnd(28)} RSS ${mib(p.rss).padStart(6)} MiB, PSS ${mib(p.pss).padStart(6)} MiB, PSS alone ${mib(p.alone).padStart(6)} MiB`);
  }
}

const kib = (path) => `${(statSync(path).size / 1024).toFixed(0)} KiB`;
console.log(`\nexecutable: host ${hostBinary} ${kib(hostBinary)}; chromium ${CHROMIUM_BINARY} ${kib(CHROMIUM_BINARY)}`);
console.log('(the host links the system\'s WebKitGTK; Chromium carries its engine in the binary)\n');
printPageTransfer();
