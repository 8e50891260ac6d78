// The host reminding in the background, seen from outside: its windows, its
// state file, the notifications it sent, and alarm times chosen just ahead of
// the wall clock.
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import { waitFor } from './host-session.mjs';

export const PROFILE = 'com.qingchuan.app';

/** The visible windows of a process. */
export function windowsOf(desktop, pid) {
  return spawnSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], { env: desktop.env, encoding: 'utf8' })
    .stdout.trim().split('\n').filter(Boolean);
}

export function stateFile(home) {
  return join(home.data, PROFILE, 'reminders.json');
}

export function readState(home) {
  const file = stateFile(home);
  return existsSync(file) ? JSON.parse(readFileSync(file, 'utf8')) : null;
}

const pad = (n) => String(n).padStart(2, '0');

/** HH:MM of a moment in the page's (the host's) local time, `offsetMinutes` from it. */
export function clockOf(ms, offsetMinutes) {
  const date = new Date(ms - offsetMinutes * 60000);
  return `${pad(date.getUTCHours())}:${pad(date.getUTCMinutes())}`;
}

/**
 * The start of the first local minute at least `leadMs` ahead of the page's
 * clock, and its HH:MM: an alarm time the wall clock reaches soon.
 */
export async function minuteAhead(session, leadMs) {
  const { ms, offset } = await session.execute('return { ms: Date.now(), offset: new Date().getTimezoneOffset() }');
  const start = Math.ceil((ms + leadMs) / 60000) * 60000;
  return { start, time: clockOf(start, offset), offset };
}

export async function waitUntil(ms) {
  if (ms > Date.now()) await delay(ms - Date.now());
}

export function alarm(time, content, repeat = 'daily', enabled = true) {
  return { time, content, enabled, repeat };
}

/** Waits for the notifications that match `pick` to number `count`; returns them. */
export function notified(service, pick, count = 1, timeoutMs = 15000) {
  return waitFor(`${count} notification(s)`, () => {
    const found = service.received().filter(pick);
    return found.length >= count && found;
  }, timeoutMs, 100);
}
