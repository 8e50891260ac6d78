#!/usr/bin/env node
// Where the desktop host's start goes: prints, as medians over the runs,
// - when each process started (UI, network and web process; from /proc, to
//   10 ms) and when the page's navigation began, relative to the host's start;
// - the page's own times after that: its document received, parsed, the first
//   contentful paint, the script run (DOMContentLoaded waits for the module
//   script), the load event, and the first frame drawn with the records in
//   it (the page's `first-frame` mark; WebKit may paint the document first);
// - the processor time each process has used by the load event (user +
//   system, less moved by a busy machine than wall time);
// - the memory of each process a few seconds after the load event, PSS and
//   PSS alone (benchmarks/lib/processes.mjs), split by what holds it: WebKit's
//   and JavaScriptCore's libraries, Mesa and LLVM, other libraries, fonts,
//   the heaps and anonymous memory;
// - the font files the web process has open (mapped).
// With --perf, one more start, sampled by `perf record` (the whole machine,
// then only the host's processes are read), prints the processor time from
// the start to the load event per process and library (perf must be
// installed: apt install linux-perf; Debian's libraries carry no symbols, so
// libraries are as deep as it goes). --before DIR profiles DIR/build/qingchuan in turns beside.
// --env NAME=VALUE (repeatable) starts the host with that variable set.
//
//   cmake --build build && node benchmarks/start-profile.mjs [--runs 5] [--perf] [--before DIR] [--env NAME=VALUE]
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os, { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';
import { setTimeout as delay } from 'node:timers/promises';

import { HostSession, hostBinary, makeHome, requirePrerequisites, startDesktop, waitFor } from '../tests/integration/lib/host-session.mjs';
import { descendants, median, startedAt, treeMemoryAlone } from './lib/processes.mjs';

const { values: options } = parseArgs({
  options: {
    runs: { type: 'string', default: '5' },
    perf: { type: 'boolean', default: false },
    before: { type: 'string' },
    env: { type: 'string', multiple: true, default: [] },
  },
});
const RUNS = Number(options.runs);
const SETTLE_MS = 2000;
const FREQUENCY = 2999; // perf's samples per second and processor
const builds = [{ name: 'now', binary: hostBinary }];
if (options.before) builds.push({ name: 'before', binary: join(resolve(options.before), 'build', 'qingchuan') });

const ticks = Number(spawnSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).stdout) || 100;

/** Processor time (ms) a process has used so far. */
function cpuTime(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / ticks;
}

const processName = (pid) => {
  const comm = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  return comm.startsWith('WebKitWebProces') ? 'web' : comm.startsWith('WebKitNetworkPr') ? 'network' : 'ui';
};

/** What a mapping of a process's smaps is: a group name. */
function groupOf(path) {
  if (/libwebkit2gtk|libjavascriptcoregtk/.test(path)) return 'WebKit, JavaScriptCore';
  if (/libLLVM|_dri\.so|libEGL|libGLX|libGL|libgallium|libglapi|mesa/.test(path)) return 'Mesa, LLVM';
  if (/\.(ttf|ttc|otf)$|fontconfig/.test(path)) return 'fonts';
  if (path === '[heap]' || path === '[anon]' || path.startsWith('[anon:')) return 'heap, anonymous';
  if (/\.so/.test(path)) return 'other libraries';
  return 'other';
}

/** PSS (KiB) of a process by group, and the font files it maps. */
function memoryGroups(pid) {
  const groups = {};
  const fonts = new Set();
  let path = '';
  for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const head = line.match(/^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/);
    if (head) {
      path = head[1] || '[anon]';
      if (/\.(ttf|ttc|otf)$/.test(path)) fonts.add(path.split('/').pop());
      continue;
    }
    const pss = line.match(/^Pss:\s+(\d+) kB/);
    if (pss) groups[groupOf(path)] = (groups[groupOf(path)] ?? 0) + Number(pss[1]);
  }
  return { groups, fonts: [...fonts] };
}

// The page's times, from its navigation entry and paint entries.
const PAGE_TIMES = `const nav = performance.getEntriesByType('navigation')[0];
  const paint = performance.getEntriesByName('first-contentful-paint')[0];
  const frame = performance.getEntriesByName('first-frame')[0];
  return JSON.stringify({ origin: performance.timeOrigin, response: nav.responseEnd, interactive: nav.domInteractive,
    paint: paint ? paint.startTime : null, script: nav.domContentLoadedEventStart, load: nav.loadEventEnd,
    frame: frame ? frame.startTime : null });`;

async function profileOnce(binary) {
  const home = makeHome();
  const desktop = await startDesktop(home);
  const env = Object.fromEntries(options.env.map((pair) => pair.split(/=(.*)/s).slice(0, 2)));
  try {
    const host = await HostSession.start({ ...desktop, env: { ...desktop.env, ...env } }, { binary, args: ['--hardware-acceleration=off'] });
    try {
      const start = startedAt(host.hostPid);
      await waitFor('the load event', async () => (await host.execute('return performance.timing.loadEventEnd')) > 0);
      const pids = [host.hostPid, ...descendants(host.hostPid)];
      const cpu = Object.fromEntries(pids.map((pid) => [processName(pid), cpuTime(pid)]));
      const launched = Object.fromEntries(pids.map((pid) => [processName(pid), startedAt(pid) - start]));
      await delay(SETTLE_MS);
      // Read once the first frame has surely been drawn too.
      const times = JSON.parse(await host.execute(PAGE_TIMES));
      const alone = treeMemoryAlone(host.hostPid);
      const memory = Object.fromEntries(pids.map((pid, i) => [processName(pid), { ...memoryGroups(pid), alone: alone?.processes[i]?.alone ?? NaN }]));
      const page = { navigation: times.origin - start };
      for (const key of ['response', 'interactive', 'paint', 'script', 'load', 'frame']) page[key] = times[key] === null ? NaN : times.origin + times[key] - start;
      return { launched, page, cpu, memory };
    } finally {
      await host.quit();
    }
  } finally {
    await desktop.stop();
    home.remove();
  }
}

const PROCESSES = ['ui', 'network', 'web'];
const ms = (value) => `${Math.round(value)} ms`.padStart(9);
const mib = (kib) => `${(kib / 1024).toFixed(1)}`.padStart(7);

function report(name, runs) {
  const med = (pick) => median(runs.map(pick));
  console.log(`\n== ${name}: median of ${runs.length} runs, ms after the host's start`);
  console.log(`process started      ${PROCESSES.map((p) => `${p} ${ms(med((r) => r.launched[p]))}`).join('   ')}`);
  const page = runs[0].page;
  console.log(`page                 ${Object.keys(page).map((key) => `${key} ${ms(med((r) => r.page[key]))}`).join('   ')}`);
  console.log(`processor time by the load event: ${PROCESSES.map((p) => `${p} ${ms(med((r) => r.cpu[p]))}`).join('   ')}`);
  const groups = [...new Set(runs.flatMap((r) => PROCESSES.flatMap((p) => Object.keys(r.memory[p].groups))))].sort();
  console.log(`memory, PSS in MiB   ${PROCESSES.map((p) => p.padStart(8)).join('')}`);
  for (const group of groups) {
    console.log(`  ${group.padEnd(22)}${PROCESSES.map((p) => mib(med((r) => r.memory[p].groups[group] ?? 0)).padStart(8)).join('')}`);
  }
  const total = (r, p) => Object.values(r.memory[p].groups).reduce((a, b) => a + b, 0);
  console.log(`  ${'PSS'.padEnd(22)}${PROCESSES.map((p) => mib(med((r) => total(r, p))).padStart(8)).join('')}   tree ${mib(med((r) => PROCESSES.reduce((s, p) => s + total(r, p), 0)))}`);
  console.log(`  ${'PSS alone'.padEnd(22)}${PROCESSES.map((p) => mib(med((r) => r.memory[p].alone)).padStart(8)).join('')}   tree ${mib(med((r) => PROCESSES.reduce((s, p) => s + r.memory[p].alone, 0)))}`);
  console.log(`fonts mapped by the web process: ${runs.at(-1).memory.web.fonts.join(', ')}`);
}

/** One start with `perf record` sampling the whole machine; the samples of
 *  the host's processes: processor time per process and library. */
async function perfBreakdown(binary) {
  const dir = mkdtempSync(join(tmpdir(), 'qingchuan-perf-'));
  const data = join(dir, 'perf.data');
  const home = makeHome();
  const desktop = await startDesktop(home);
  try {
    const perf = spawn('perf', ['record', '-q', '-a', '-F', String(FREQUENCY), '-o', data], { stdio: 'ignore' });
    await delay(500);
    const host = await HostSession.start(desktop, { binary, args: ['--hardware-acceleration=off'] });
    let pids;
    try {
      await waitFor('the load event', async () => (await host.execute('return performance.timing.loadEventEnd')) > 0);
      pids = [host.hostPid, ...descendants(host.hostPid)];
      perf.kill('SIGINT');
      await new Promise((done) => perf.once('exit', done));
    } finally {
      await host.quit();
    }
    console.log(`\nprocessor time from the host's start to the load event by library, ms (${binary}):`);
    // Each sample names its process (not only its thread) and library.
    const samples = new Map();
    const script = spawnSync('perf', ['script', '-i', data, '-F', 'pid,ip,dso'], { encoding: 'utf8', maxBuffer: 1 << 28 }).stdout;
    for (const [, pid, dso] of script.matchAll(/^\s*(\d+)\s+\S+\s+\((.*)\)\s*$/gm)) {
      const key = `${pid} ${dso.split('/').pop()}`;
      samples.set(key, (samples.get(key) ?? 0) + 1);
    }
    pids.forEach((pid, i) => {
      const rows = [...samples].filter(([key]) => key.startsWith(`${pid} `))
        .map(([key, count]) => ({ dso: key.slice(String(pid).length + 1), ms: count / (FREQUENCY / 1000) }))
        .sort((a, b) => b.ms - a.ms);
      const total = rows.reduce((sum, row) => sum + row.ms, 0);
      console.log(`  ${['ui', 'network', 'web'][i] ?? pid}: ${Math.round(total)} ms; ${rows.filter((row) => row.ms >= 5).map((row) => `${row.dso} ${Math.round(row.ms)}`).join(', ')}`);
    });
  } finally {
    await desktop.stop();
    home.remove();
    rmSync(dir, { recursive: true, force: true });
  }
}

requirePrerequisites();
console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}${options.env.length ? `; environment ${options.env.join(' ')}` : ''}`);
const results = Object.fromEntries(builds.map(({ name }) => [name, []]));
for (let run = 0; run < RUNS; run++) {
  for (const build of run % 2 === 0 ? builds : [...builds].reverse()) results[build.name].push(await profileOnce(build.binary));
}
for (const build of builds) report(`${build.name} (${build.binary})`, results[build.name]);
if (options.perf) for (const build of builds) await perfBreakdown(build.binary);
console.log(`\nload average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
