// Process figures for the benchmarks, read from /proc: a process tree, its
// resident memory (RSS and PSS) and when a process started.
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

/** Every process below `pid`, children before grandchildren's siblings. */
export function descendants(pid) {
  const out = spawnSync('ps', ['-o', 'pid=', '--ppid', String(pid)], { encoding: 'utf8' }).stdout;
  const children = out.trim().split(/\s+/).filter(Boolean).map(Number);
  return children.flatMap((child) => [child, ...descendants(child)]);
}

/** Name, RSS and PSS (KiB) of one process. Chromium's processes all share one
 *  name, so their --type (renderer, zygote, gpu-process, ...) is added; they
 *  rewrite their command line as one space-separated string. */
export function memory(pid) {
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const field = (name) => Number(rollup.match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm'))[1]);
  const comm = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  const type = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/).find((arg) => arg.startsWith('--type='));
  const name = type ? `${comm} ${type.slice('--type='.length)}` : comm;
  return { name, rss: field('Rss'), pss: field('Pss') };
}

/** Memory of `pid` and every process below it: { processes, rss, pss } (KiB).
 *  A process that ends while being read is left out. */
export function treeMemory(pid) {
  const processes = [];
  for (const each of [pid, ...descendants(pid)]) {
    try {
      processes.push(memory(each));
    } catch {
      // Gone between the listing and the reading.
    }
  }
  return {
    processes,
    rss: processes.reduce((sum, p) => sum + p.rss, 0),
    pss: processes.reduce((sum, p) => sum + p.pss, 0),
  };
}

/**
 * When a process started, in milliseconds since the epoch. The kernel counts
 * it in clock ticks (1/100 s here) since boot; the time since boot is read at
 * the same moment as the clock, so the figure is good to about 10 ms.
 */
export function startedAt(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  // The command name may hold spaces and brackets; the fields after it don't.
  const ticks = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
  const uptime = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]);
  const now = Date.now();
  return now - (uptime - ticks / clockTicks()) * 1000;
}

let ticksPerSecond = 0;
function clockTicks() {
  ticksPerSecond ||= Number(spawnSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).stdout) || 100;
  return ticksPerSecond;
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
