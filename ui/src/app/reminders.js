// Reminder delivery. In the desktop host the host delivers the reminders, with
// the window open or closed (see host-reminders.js); in a browser a one-second
// poller announces each due alarm at its minute with a notification, a beep
// and a vibration. Which minutes the poller announced lives in memory only, so
// a reload inside an alarm's minute announces it again.
import { state, update } from '../store/store.js';
import { createReminderMemory, switchOffOnceAlarm, takeDueAlarm } from '../rules/alarms.js';
import { fieldText } from '../rules/fields.js';
import { beep, showNotification, vibrate } from '../lib/announce.js';
import { hostDeliversReminders } from '../lib/host.js';
import { startHostReminders } from './host-reminders.js';

/**
 * Switches off a "once" alarm that has just gone off, in the saved list and
 * in the settings draft's copy, so it goes off exactly once and a later
 * "保存设置" does not switch it back on. Returns true when it did.
 * @param {unknown} alarm an element of the saved alarm list
 */
export function retireOnceAlarm(alarm) {
  return update(['alarms'], (_records, draft) => switchOffOnceAlarm(alarm, draft)).result === true;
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
  const page = /** @type {Window & { __alarmTimer?: ReturnType<typeof setInterval> }} */ (window);
  if (page.__alarmTimer) return;
  page.__alarmTimer = setInterval(tick, 1000);
}

/** Announces one alarm: notification (only with permission granted), beep,
 *  vibration. Each step fails silently without stopping the next. */
export function fireReminder(alarm) {
  showNotification('⏰ ' + fieldText(alarm.content), '提醒时间 ' + fieldText(alarm.time));
  beep();
  vibrate();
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

/** Start-up step: the host's delivery or the page's poller, and the
 *  permission request on the first click anywhere (captured, so no other
 *  handler can swallow it). */
export function startReminderDelivery() {
  if (hostDeliversReminders()) startHostReminders();
  else startReminderPoller();
  document.addEventListener('click', askNotificationPermission, { once: true, capture: true });
}
