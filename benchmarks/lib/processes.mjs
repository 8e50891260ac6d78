// Process figures for the benchmarks, read from /proc: a process tree, its
// resident memory (RSS and PSS) and when a process started.
import { spawnSync } from 'node:child_process';
import { closeSync, openSync, readFileSync, readSync } from 'node:fs';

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

/**
 * Memory of `pid` and every process below it as if nothing else on the
 * machine shared their pages: each resident page counts once, split among
 * the processes of the tree that map it. PSS also splits a page with other
 * programs' processes (another WebKit or Chromium running beside), so on a
 * shared machine it moves with whatever else runs; this figure does not.
 * Reads the page frame numbers in /proc/<pid>/pagemap, which needs root.
 * Returns { processes: [{ name, alone }], alone } in KiB, or null without root.
 */
export function treeMemoryAlone(pid) {
  const pages = new Map(); // page frame -> how many processes of the tree map it
  const perProcess = [];
  for (const each of [pid, ...descendants(pid)]) {
    let frames;
    try {
      frames = residentFrames(each);
    } catch {
      continue; // gone meanwhile
    }
    if (frames === null) return null;
    for (const frame of frames) pages.set(frame, (pages.get(frame) ?? 0) + 1);
    perProcess.push({ name: memory(each).name, frames });
  }
  const pageKiB = 4;
  const processes = perProcess.map(({ name, frames }) => ({
    name,
    alone: [...frames].reduce((sum, frame) => sum + pageKiB / pages.get(frame), 0),
  }));
  return { processes, alone: processes.reduce((sum, p) => sum + p.alone, 0) };
}

/** The page frames a process has resident (a set), or null when they are hidden (not root). */
function residentFrames(pid) {
  const frames = new Set();
  const pagemap = openSync(`/proc/${pid}/pagemap`, 'r');
  const chunk = Buffer.alloc(8 * 65536);
  try {
    // Only mappings with resident pages are read: JavaScriptCore reserves
    // tens of gigabytes of address space that hold nothing.
    for (const [, startHex, endHex, rss] of readFileSync(`/proc/${pid}/smaps`, 'utf8').matchAll(/^([0-9a-f]+)-([0-9a-f]+) [^\n]*\n(?:(?!Rss:)[^\n]*\n)*Rss:\s+(\d+) kB/gm)) {
      if (rss === '0') continue;
      const first = BigInt(`0x${startHex}`) / 4096n;
      const last = BigInt(`0x${endHex}`) / 4096n;
      for (let page = first; page < last; page += 65536n) {
        const count = Number(last - page < 65536n ? last - page : 65536n);
        readSync(pagemap, chunk, 0, count * 8, Number(page * 8n));
        for (let i = 0; i < count; i++) {
          // Bit 63: resident; bits 0-54: the page frame number.
          const high = chunk.readUInt32LE(i * 8 + 4);
          if (!(high & 0x80000000)) continue;
          const frame = (high & 0x7fffff) * 2 ** 32 + chunk.readUInt32LE(i * 8);
          if (frame === 0) return null;
          frames.add(frame);
        }
      }
    }
  } finally {
    closeSync(pagemap);
  }
  return frames;
}
