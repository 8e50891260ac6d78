// Reminder delivery: a one-second poller announces each due alarm at its minute
// with a notification, a beep and a vibration. The page does this itself; the
// desktop host only stands behind the standard Notification interface. Nothing
// here is stored: which minutes were announced lives in memory, so a reload
// inside an alarm's minute announces it again.
import { now } from './clock.js';
import { dateKeyOf, nowHHMM } from './calendar.js';
import { state, persist, getDraft, isPlainObject } from './store.js';
import { isAlarmDueToday, fieldText } from './alarms.js';

/** A fresh poller memory: the date of the previous tick and the minutes
 *  announced on that date. */
export function createReminderMemory() {
  return { date: '', fired: new Set() };
}

/**
 * One poller tick. Empties the announced minutes when the date has changed
 * (so 00:00 goes off on the new day), then returns the first alarm in saved
 * order that is due and set exactly to the current minute, recording that
 * minute; null when the minute was already announced or nothing is due.
 * Each minute announces at most one alarm: others sharing it stay silent.
 */
export function takeDueAlarm(memory, alarms, moment = now()) {
  const key = dateKeyOf(moment);
  if (key !== memory.date) {
    memory.date = key;
    memory.fired.clear();
  }
  const minute = nowHHMM(moment);
  if (memory.fired.has(minute)) return null;
  const list = Array.isArray(alarms) ? alarms : [];
  const alarm = list.find((a) => isAlarmDueToday(a, moment) && fieldText(a.time) === minute);
  if (!alarm) return null;
  memory.fired.add(minute);
  return alarm;
}

/**
 * Switches off a "once" alarm that has just gone off, in the saved list and in
 * the settings draft's copy when a draft exists, so it goes off exactly once
 * and a later "保存设置" does not switch it back on. Returns true when it did.
 */
export function retireOnceAlarm(alarm) {
  if (!isPlainObject(alarm) || alarm.repeat !== 'once' || alarm.enabled === false) return false;
  alarm.enabled = false;
  persist('alarms');
  const draft = getDraft();
  if (draft && Array.isArray(draft.alarms)) {
    const copy = draft.alarms.find(
      (a) =>
        isPlainObject(a) &&
        a.repeat === 'once' &&
        a.enabled !== false &&
        a.time === alarm.time &&
        a.content === alarm.content,
    );
    if (copy) copy.enabled = false;
  }
  return true;
}

const memory = createReminderMemory();

function tick() {
  const alarm = takeDueAlarm(memory, state.alarms);
  if (!alarm) return;
  fireReminder(alarm);
  try {
    retireOnceAlarm(alarm);
  } catch {
    // Reminders fail silently; the alarm simply stays on.
  }
}

/** Starts the one poller of the page; a second call leaves it alone. */
export function startReminderPoller() {
  if (window.__alarmTimer) return;
  window.__alarmTimer = setInterval(tick, 1000);
}

function notify(alarm) {
  if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return;
  new Notification('⏰ ' + fieldText(alarm.content), { body: '提醒时间 ' + fieldText(alarm.time) });
}

function beep() {
  const AudioCtx = window.AudioContext || window.webkitAudioContext;
  if (!window.__alarmCtx) {
    if (!AudioCtx) return;
    window.__alarmCtx = new AudioCtx();
  }
  const ctx = window.__alarmCtx;
  // Until the user has interacted with the page the output may be suspended;
  // the beep is scheduled anyway and sounds once the output runs.
  if (ctx.state === 'suspended') {
    const resumed = ctx.resume();
    if (resumed && typeof resumed.catch === 'function') resumed.catch(() => {});
  }
  // Straight to the output, no gain stage: one full-level 880 Hz tone.
  const osc = ctx.createOscillator();
  osc.type = 'sine';
  osc.frequency.value = 880;
  osc.connect(ctx.destination);
  osc.start();
  osc.stop(ctx.currentTime + 0.6);
}

function vibrate() {
  if (typeof navigator === 'undefined' || typeof navigator.vibrate !== 'function') return;
  // Chromium refuses vibration before the first tap on the page and logs the
  // refusal as a console error; skip the call it would refuse anyway.
  if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
  navigator.vibrate([400, 200, 400]);
}

/** Announces one alarm: notification (only with permission granted), beep,
 *  vibration. Each step fails silently without stopping the next. */
export function fireReminder(alarm) {
  for (const step of [notify, beep, vibrate]) {
    try {
      step(alarm);
    } catch {
      // A missing or refusing platform service is not the user's problem.
    }
  }
}

/** Asks for notification permission while it is undecided; a decided state
 *  is left alone. Every announcement reads the state afresh. */
export function askNotificationPermission() {
  try {
    if (typeof Notification === 'undefined' || Notification.permission !== 'default') return;
    const asked = Notification.requestPermission();
    if (asked && typeof asked.catch === 'function') asked.catch(() => {});
  } catch {
    // Some web views offer Notification without a working request.
  }
}

/** Start-up step: the poller, and the permission request on the first click
 *  anywhere (captured, so no other handler can swallow it). */
export function startReminderDelivery() {
  startReminderPoller();
  document.addEventListener('click', askNotificationPermission, { once: true, capture: true });
}
