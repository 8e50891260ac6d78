// The data-management card: export of every record into one backup file,
// import of such a file (replacing the current data), restore of the sample
// settings, and restore of one of the desktop host's automatic backups through
// the import's path. Import and restore are all or nothing: a write that fails
// puts every record back as it was. In the desktop host the data they replace
// is handed to the host as a backup first.
import { now } from '../lib/clock.js';
import { showToast } from '../lib/toast.js';
import { afterRedraw } from '../lib/after-redraw.js';
import { downloadFile, downloadFailedMessage } from '../lib/download.js';
import { state, update } from '../store/store.js';
import { handOverBackup, keepsBackups, loadBackupList, readBackup } from '../store/backups.js';
import {
  BACKUP_NOT_READ,
  RESTORE_BACKUP_NOT_STORED,
  RESTORE_FAILED,
  continueWithoutBackupQuestion,
  restoredText,
} from '../rules/backup-list.js';
import {
  IMPORT_DONE,
  IMPORT_FAILED,
  IMPORT_NOT_STORED,
  RESTORE_DONE,
  RESTORE_NOT_STORED,
  RESTORE_QUESTION,
  backupFileName,
  backupText,
  defaultRecords,
  mergeImport,
  parseBackup,
} from '../rules/backup.js';

/**
 * Puts `replacement` into the records as one change and makes the settings
 * draft anew from them. Returns true when every record was stored.
 * @param {Record<string, any>} replacement
 */
function replaceRecords(replacement) {
  const names = /** @type {import('../store/store.js').RecordName[]} */ (Object.keys(replacement));
  return update(names, (records) => Object.assign(records, replacement), { draft: 'remake', all: true }).saved;
}

/**
 * In the desktop host, hands the host a backup of the data that is about to
 * be replaced, and waits for it. True when the replacement may go on: the
 * backup was written, there is no host (a browser keeps no backups), or the
 * user chose to go on without it.
 * @param {import('../rules/backup-list.js').BackupReason} reason
 */
async function backUpBeforeReplacing(reason) {
  if (!keepsBackups()) return true;
  const outcome = await handOverBackup(reason);
  if (outcome.ok) {
    loadBackupList();
    return true;
  }
  return confirm(continueWithoutBackupQuestion(reason, outcome));
}

/**
 * Replaces the records by what importing `file` leaves, after the backup of
 * the current data: the one path of an imported file and a restored backup.
 * @param {Record<string, any>} file
 * @param {import('../rules/backup-list.js').BackupReason | null} reason null: no backup first
 * @returns {Promise<'done' | 'not-stored' | 'declined'>}
 */
async function takeOver(file, reason) {
  if (reason !== null && !(await backUpBeforeReplacing(reason))) return 'declined';
  return replaceRecords(mergeImport(state, file)) ? 'done' : 'not-stored';
}

/** Exports the saved records; says so only once the file is saved, or why it
 *  could not be. */
export async function exportSettings() {
  const fileName = backupFileName(state.profile, now());
  const saved = await downloadFile(fileName, new Blob([backupText(state)], { type: 'application/json' }));
  if (saved.ok) showToast('已导出 ' + fileName + '，已保存到浏览器下载目录', 3500);
  else alert(downloadFailedMessage(saved));
}

/**
 * Imports the text of a chosen file; resolves with the message to show, or
 * null when the user chose not to go on.
 * @param {string} text
 */
export async function importBackupText(text) {
  const parsed = parseBackup(text);
  if (!parsed.ok) return parsed.message;
  const outcome = await takeOver(parsed.data, 'before-import');
  if (outcome === 'declined') return null;
  return outcome === 'done' ? IMPORT_DONE : IMPORT_FAILED + IMPORT_NOT_STORED;
}

/**
 * Restores one of the host's backups with the same checks and writes as an
 * import, after a backup of the current data when `backUpFirst` is set.
 * Resolves with the message to show, or null when the user chose not to go on.
 * @param {import('../rules/backup-list.js').BackupEntry} entry
 * @param {{ backUpFirst: boolean }} options
 */
export async function restoreFromBackup(entry, { backUpFirst }) {
  let parsed;
  try {
    parsed = parseBackup(await readBackup(entry.name));
  } catch {
    return RESTORE_FAILED + BACKUP_NOT_READ;
  }
  if (!parsed.ok) return RESTORE_FAILED + BACKUP_NOT_READ;
  const outcome = await takeOver(parsed.data, backUpFirst ? 'before-restore' : null);
  if (outcome === 'declined') return null;
  return outcome === 'done' ? restoredText(entry) : RESTORE_FAILED + RESTORE_BACKUP_NOT_STORED;
}

/** @param {HTMLInputElement} input */
async function importChosenFile(input) {
  const file = input.files && input.files[0];
  if (!file) return;
  let message;
  try {
    message = await importBackupText(await file.text());
  } catch (error) {
    message = IMPORT_FAILED + (error instanceof Error ? error.message : String(error));
  } finally {
    // Cleared every time, so choosing the same file again starts a new import.
    input.value = '';
  }
  if (message === null) return;
  const shown = message;
  afterRedraw(() => alert(shown));
}

export async function restoreDefaults() {
  if (!confirm(RESTORE_QUESTION)) return;
  if (!(await backUpBeforeReplacing('before-defaults'))) return;
  if (!replaceRecords(defaultRecords())) {
    alert(RESTORE_NOT_STORED);
    return;
  }
  afterRedraw(() => alert(RESTORE_DONE));
}

export function bindBackup() {
  document.getElementById('exportSettings')?.addEventListener('click', exportSettings);
  const input = /** @type {HTMLInputElement | null} */ (document.getElementById('importFile'));
  document.getElementById('importSettings')?.addEventListener('click', () => input?.click());
  input?.addEventListener('change', () => importChosenFile(input));
  document.getElementById('restoreDefaults')?.addEventListener('click', restoreDefaults);
}
