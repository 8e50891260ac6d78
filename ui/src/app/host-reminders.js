// Reminders delivered by the desktop host. The page owns the alarms: it hands
// the host the saved list with the two switches at its start and after every
// saved change (reminders.sync), and the host announces each alarm's minute
// once, with the window open or closed. The host tells the page in turn: a
// reminder going off while the window is open (the page beeps), reminders
// missed while the computer slept or the app was not running (the today tab
// marks them), and 打开 on a notification (the today tab is shown). The
// "once" alarms it delivered are switched off here, in the records and the
// settings draft, at the start and whenever one goes off.
import { answerHost, hostInvoke } from '../lib/host.js';
import { beep, vibrate } from '../lib/announce.js';
import { showToast } from '../lib/toast.js';
import { noteMissedReminders, reminderSwitches, setReminderSwitch, state, store, update } from '../store/store.js';
import { reminderSyncParams, switchOffDeliveredOnce } from '../rules/host-reminders.js';
import { isPlainObject } from '../rules/fields.js';
import { showReminderSwitches } from '../views/reminder-switches.js';
import { switchTab } from './tabs.js';

const AUTOSTART_FAILED = '⚠️ 未能设置登录后提醒';

// The host is called one call at a time, so it gets the lists in the order
// they were saved and a sync never overtakes the switching off before it.
let queue = Promise.resolve();
// A sync is waiting in the queue; changes until it starts ride along with it.
let syncWaiting = false;

/** @param {() => Promise<void>} step */
function enqueue(step) {
  queue = queue.then(step).catch((error) => {
    // Reminders fail silently for the user; the next change syncs again.
    console.warn('reminders:', error instanceof Error ? error.message : error);
  });
}

async function takeDelivered() {
  const delivered = await hostInvoke('reminders.takeDelivered');
  update(['alarms'], (records, draft) => switchOffDeliveredOnce(records.alarms, draft, delivered));
}

async function sync() {
  syncWaiting = false;
  const sent = reminderSyncParams(state.alarms, reminderSwitches());
  const answer = await hostInvoke('reminders.sync', sent);
  // The switch shows what is in force: a login entry the host could not
  // write (or remove) turns it back, unless the user has flipped it since.
  const autostart = isPlainObject(answer) ? answer.autostart : undefined;
  if (typeof autostart === 'boolean' && autostart !== sent.autostart && reminderSwitches().autostart === sent.autostart) {
    setReminderSwitch('autostart', autostart);
    showToast(AUTOSTART_FAILED);
  }
}

/** Syncs once for everything saved until the sync starts. */
function requestSync() {
  if (syncWaiting) return;
  syncWaiting = true;
  enqueue(sync);
}

async function loadMissed() {
  noteMissedReminders(await hostInvoke('reminders.missedToday'));
}

function answerTheHost() {
  answerHost('reminders.fired', (detail) => {
    // The host shows the notification; the beep is the page's.
    beep();
    vibrate();
    if (isPlainObject(detail) && detail.repeat === 'once') enqueue(takeDelivered);
    return true;
  });
  answerHost('reminders.missed', (report) => {
    noteMissedReminders(report);
    return true;
  });
  answerHost('reminders.showToday', () => {
    switchTab('today');
    return true;
  });
}

/** Start-up step in the desktop host: the once alarms delivered while the
 *  page was away are switched off, the host gets the list, and today's missed
 *  reminders are marked; every later saved change of the alarms or the
 *  switches is handed over. */
export function startHostReminders() {
  showReminderSwitches();
  answerTheHost();
  store.addEventListener('change', (event) => {
    const names = /** @type {CustomEvent<{ records: string[] }>} */ (event).detail.records;
    if (names.includes('alarms') || names.includes('reminderSwitches')) requestSync();
  });
  enqueue(takeDelivered);
  requestSync();
  enqueue(loadMissed);
}
