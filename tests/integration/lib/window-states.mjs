// The host's window minimized or covered, as on a real desktop. Xvfb has no
// window manager, and minimizing is the window manager's job (the window asks,
// the manager unmaps it and marks it iconic), so a small real one (Openbox)
// runs on the test display. A plain full-screen X client mapped on top stands
// for another program's window covering ours. Also: a capture of the window's
// pixels, and a probe that records the page's one-second timer ticks and its
// visibility state.
import { spawn, spawnSync } from 'node:child_process';
import { setTimeout as delay } from 'node:timers/promises';

import { waitFor } from './host-session.mjs';
import { differences } from '../../lib/screen-compare.mjs';

export function requireWindowTools() {
  const missing = ['openbox', 'xdotool', 'xprop', 'xlogo'].filter(
    (tool) => spawnSync('sh', ['-c', `command -v ${tool}`]).status !== 0);
  if (missing.length) throw new Error(`missing for the window-state tests: ${missing.join(', ')} (scripts/setup installs them)`);
}

function x(desktop, command, ...args) {
  return spawnSync(command, args, { env: desktop.env, encoding: 'utf8' });
}

function exited(child) {
  return child.exitCode !== null || child.signalCode !== null
    ? Promise.resolve()
    : new Promise((done) => child.once('exit', () => done()));
}

/** Starts Openbox on the desktop's display; resolves once it manages windows. */
export async function startWindowManager(desktop) {
  const wm = spawn('openbox', ['--sm-disable'], { env: desktop.env, stdio: 'ignore' });
  await waitFor('the window manager', () => {
    if (wm.exitCode !== null) throw new Error(`openbox ended with ${wm.exitCode}`);
    return /window id #/.test(x(desktop, 'xprop', '-root', '_NET_SUPPORTING_WM_CHECK').stdout);
  }, 15000, 100);
  return {
    async stop() {
      if (wm.exitCode === null && wm.signalCode === null) {
        wm.kill('SIGTERM');
        await exited(wm);
      }
    },
  };
}

/** The X window of the host process `pid` (the one GTK maps for its window). */
export function hostWindow(desktop, pid) {
  return waitFor('the host window', () => x(desktop, 'xdotool', 'search', '--onlyvisible', '--pid', String(pid))
    .stdout.trim().split('\n').filter(Boolean).pop(), 10000, 100);
}

/** Captures the area `rect` ({ x, y, w, h } in window pixels) of the host process `pid`'s window into `file`. */
export async function captureHostArea(desktop, pid, rect, file) {
  const wid = await hostWindow(desktop, pid);
  x(desktop, 'import', '-window', wid, '-crop', `${rect.w}x${rect.h}+${rect.x}+${rect.y}`, '+repage', file);
  return file;
}

/**
 * Captures an area of the host's window once it shows the page's change:
 * after the page has drawn two frames, two captures a tenth of a second apart
 * agree. Fades and transitions run on the wall clock, and the window shows a
 * frame after the page has drawn it. `area` reads the area from the page
 * ({ x, y, w, h } in window pixels); files go to `stem`-N.png.
 * @param {{ env: object }} desktop
 * @param {import('./host-session.mjs').HostSession} host
 * @param {() => Promise<{ x: number, y: number, w: number, h: number }>} area
 * @param {string} stem
 */
export async function captureSettled(desktop, host, area, stem) {
  await host.executeAsync('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));');
  const rect = await area();
  let previous = await captureHostArea(desktop, host.hostPid, rect, `${stem}-0.png`);
  for (let attempt = 1; attempt <= 50; attempt++) {
    await delay(100);
    const latest = await captureHostArea(desktop, host.hostPid, rect, `${stem}-${attempt}.png`);
    if (differences(previous, latest, 0).differing === 0) return latest;
    previous = latest;
  }
  throw new Error(`the window did not settle for ${stem}`);
}

/** ICCCM's WM_STATE of a managed window: 'Normal' or 'Iconic'. */
export function windowState(desktop, wid) {
  return x(desktop, 'xprop', '-id', wid, 'WM_STATE').stdout.match(/window state: (\w+)/)?.[1] ?? null;
}

/** Minimizes through the window manager, as the title bar's button does. */
export async function minimize(desktop, wid) {
  x(desktop, 'xdotool', 'windowminimize', wid);
  await waitFor('the window to be iconic', () => windowState(desktop, wid) === 'Iconic', 10000, 50);
}

/** Brings a minimized window back and raises it. */
export async function restore(desktop, wid) {
  x(desktop, 'xdotool', 'windowactivate', wid);
  await waitFor('the window to be shown again', () => windowState(desktop, wid) === 'Normal', 10000, 50);
}

/** Maps another program's window over the whole screen; `stop()` closes it. */
export async function cover(desktop) {
  const other = spawn('xlogo', ['-geometry', '3000x3000+0+0'], { env: desktop.env, stdio: 'ignore' });
  const stop = async () => {
    if (other.exitCode === null && other.signalCode === null) {
      other.kill('SIGTERM');
      await exited(other);
    }
  };
  try {
    // xlogo sets no _NET_WM_PID, so it is found by its class.
    await waitFor('the covering window', () => x(desktop, 'xdotool', 'search', '--onlyvisible', '--class', 'xlogo')
      .stdout.trim(), 10000, 100);
  } catch (error) {
    await stop();
    throw error;
  }
  return { stop };
}

/**
 * Page script for HostSession.execute: a one-second interval, like the
 * reminder poller's, recording each tick's wall-clock time and the page's
 * visibility state then. `window.__tickProbe` holds the records.
 */
export const TICK_PROBE = `if (window.__tickProbe) clearInterval(window.__tickProbe.timer);
  window.__tickProbe = { ticks: [] };
  window.__tickProbe.timer = setInterval(() => window.__tickProbe.ticks.push([Date.now(), document.visibilityState]), 1000);`;

/** Empties the probe's records and returns them: [[ms, visibilityState], ...]. */
export const TAKE_TICKS = 'const t = window.__tickProbe.ticks; window.__tickProbe.ticks = []; return t;';

/** Figures for a run of ticks: gaps between them and calendar minutes with none. */
export function tickFigures(ticks, fromMs, toMs) {
  const times = ticks.map(([at]) => at).filter((at) => at >= fromMs && at <= toMs);
  const gaps = times.slice(1).map((at, i) => at - times[i]).sort((a, b) => a - b);
  const minutes = new Set(times.map((at) => Math.floor(at / 60000)));
  let silentMinutes = 0;
  // Only whole minutes inside the span count.
  for (let m = Math.ceil(fromMs / 60000); (m + 1) * 60000 <= toMs; m += 1) if (!minutes.has(m)) silentMinutes += 1;
  const states = [...new Set(ticks.filter(([at]) => at >= fromMs && at <= toMs).map(([, state]) => state))];
  return {
    ticks: times.length,
    perMinute: times.length ? (times.length * 60000) / (toMs - fromMs) : 0,
    medianGap: gaps.length ? gaps[Math.floor(gaps.length / 2)] : null,
    maxGap: gaps.length ? gaps[gaps.length - 1] : null,
    silentMinutes,
    states,
  };
}
