// The host reminding in the background, seen from outside: its windows, its
// state file, the notifications it sent, the page handing it its alarms, and
// the host's reminder clock put just before an alarm's minute.
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { setTimeout as delay } from 'node:timers/promises';

import { waitFor } from './host-session.mjs';
import { minuteText, pad2 } from '../../journeys/journey.mjs';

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

/** "YYYY-MM-DD" of the local time `ms`. */
function dayText(ms) {
  const date = new Date(ms);
  return `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}

/**
 * The reminders' clock of a host about to start, put just before one of its
 * minutes by --clock-offset-seconds (the page and the rest of the host keep
 * the real time), so that a test reaches an alarm's minute within seconds:
 * `leadMs` from now the host's clock reaches a minute, `aheadMinutes` whole
 * minutes ahead of the real one. `args` start a host on it.
 */
export function hostClock(leadMs, aheadMinutes = 0) {
  const from = Date.now() + leadMs;
  const minute = Math.ceil((from + 1000) / 60000) * 60000;
  // Whole seconds, and at least one; that minute begins within a second of `from`.
  const offsetMs = Math.floor((minute - from) / 1000) * 1000 + aheadMinutes * 60000;
  return {
    args: [`--clock-offset-seconds=${offsetMs / 1000}`],
    /** How far the host's reminders' clock runs ahead of the real one. */
    offsetMs,
    /**
     * The first of the host's minutes that begins at least `marginMs` from
     * now: its HH:MM and date, and the wall-clock moment (ms) it begins at.
     * A host that took longer to start than the lead only waits for a later
     * minute.
     */
    minuteAhead(marginMs) {
      const start = Math.ceil((Date.now() + offsetMs + marginMs) / 60000) * 60000;
      return { start: start - offsetMs, time: minuteText(start), date: dayText(start) };
    },
    /** The host's current minute, as minuteAhead gives one, `minutesAgo` back. */
    minuteNow(minutesAgo = 0) {
      const start = Math.floor((Date.now() + offsetMs) / 60000 - minutesAgo) * 60000;
      return { start: start - offsetMs, time: minuteText(start), date: dayText(start) };
    },
    /** Arguments for a later host on this clock moved `ms` further on. */
    movedOn: (ms) => [`--clock-offset-seconds=${(offsetMs + ms) / 1000}`],
  };
}

/**
 * Resolves once the page, just loaded, has handed the host its alarms, so
 * that what a test hands over next is not overtaken by it. From its script's
 * start the page calls the host one call at a time, reminders.takeDelivered
 * and then reminders.sync; the host answers in order, so once a call of ours
 * is answered the page has sent its sync, and a second one is answered after
 * the sync was done.
 */
export async function pageHandedOver(session) {
  for (let i = 0; i < 2; i += 1) await session.invoke('reminders.missedToday');
}

/**
 * Stores the page's alarms (and the switch 关闭窗口后继续在后台提醒 when given)
 * and reloads the page, which hands them to the host at its start; the host's
 * copy then holds them. `page` is a journey Window.
 */
export async function handToHost(page, home, alarms, background) {
  await page.seed({ qingchuan_alarms_v1: alarms, ...(background === undefined ? {} : { qingchuan_background_v1: background }) });
  await pageHandedOver(page.session);
  const { alarms: copy, background: inForce } = readState(home);
  assert.deepEqual({ alarms: copy, background: inForce }, {
    alarms: alarms.filter(({ enabled }) => enabled).map(({ time, content, repeat }) => ({ time, content, repeat })),
    background: background ?? true,
  });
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
