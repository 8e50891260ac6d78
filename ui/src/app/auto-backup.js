// Automatic backups in the desktop host. After a change to the records the
// page hands the host a backup, at most one per the host's interval: the first
// change starts the wait and later ones join it. When the window closes the
// host asks for one more (`backup.now`). The backups right before an import, a
// restore or restore-defaults are made by those actions themselves.
import { answerHost, hostBackupSettings } from '../lib/host.js';
import { showToast } from '../lib/toast.js';
import { KEYS, startedWithoutRecords, store } from '../store/store.js';
import { handOverBackup, loadBackupList } from '../store/backups.js';
import { automaticBackupFailedText } from '../rules/backup-list.js';
import { visibleTab } from './tabs.js';

const RECORD_NAMES = new Set(Object.keys(KEYS));
const FAILED_NOTE_MS = 6000;

/** Start-up step: backs up after changes and when the window closes (in
 *  the desktop host only). */
export function startAutoBackups() {
  const settings = hostBackupSettings();
  if (!settings) return;
  // Whether the records hold something no backup handed over has. Stored
  // records may have none yet (the first start after an update), and the host
  // skips a backup equal to its newest; a start without records shows only the
  // sample data, which is not worth a backup until something changes.
  let unsaved = !startedWithoutRecords();
  /** @type {ReturnType<typeof setTimeout> | null} */
  let timer = null;

  /** @param {'interval' | 'close'} reason */
  async function backUp(reason) {
    unsaved = false;
    const outcome = await handOverBackup(reason);
    if (outcome.ok) {
      if (visibleTab() === 'settings') loadBackupList();
      return;
    }
    // Tried again after the next change, or at closing.
    unsaved = true;
    // A full disk shows the save warning already.
    if (outcome.problem !== 'disk-full') showToast(automaticBackupFailedText(outcome), FAILED_NOTE_MS);
  }

  store.addEventListener('change', (event) => {
    const names = /** @type {CustomEvent<{ records: string[] }>} */ (event).detail.records;
    if (!names.some((name) => RECORD_NAMES.has(name))) return;
    unsaved = true;
    timer ??= setTimeout(() => {
      timer = null;
      if (unsaved) backUp('interval');
    }, settings.intervalMs);
  });

  answerHost('backup.now', async () => {
    if (unsaved) await backUp('close');
    return true;
  });
}
