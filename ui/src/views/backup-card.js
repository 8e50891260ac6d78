// The data-management card: export of every record into one backup file,
// import of such a file (replacing the current data) and restore of the sample
// settings. Import and restore are all or nothing: a write that fails puts
// every record back as it was.
import { now } from '../lib/clock.js';
import { showToast } from '../lib/toast.js';
import { afterRedraw } from '../lib/after-redraw.js';
import { downloadFile, downloadFailedMessage } from '../lib/download.js';
import { state, update } from '../store/store.js';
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

/** Exports the saved records; says so only once the file is saved, or why it
 *  could not be. */
export async function exportSettings() {
  const fileName = backupFileName(state.profile, now());
  const saved = await downloadFile(fileName, new Blob([backupText(state)], { type: 'application/json' }));
  if (saved.ok) showToast('已导出 ' + fileName + '，已保存到浏览器下载目录', 3500);
  else alert(downloadFailedMessage(saved));
}

/**
 * Imports the text of a chosen file; returns the message shown.
 * @param {string} text
 */
export function importBackupText(text) {
  const parsed = parseBackup(text);
  if (!parsed.ok) return parsed.message;
  if (!replaceRecords(mergeImport(state, parsed.data))) return IMPORT_FAILED + IMPORT_NOT_STORED;
  return IMPORT_DONE;
}

/** @param {HTMLInputElement} input */
async function importChosenFile(input) {
  const file = input.files && input.files[0];
  if (!file) return;
  let message;
  try {
    message = importBackupText(await file.text());
  } catch (error) {
    message = IMPORT_FAILED + (error instanceof Error ? error.message : String(error));
  } finally {
    // Cleared every time, so choosing the same file again starts a new import.
    input.value = '';
  }
  const shown = message;
  afterRedraw(() => alert(shown));
}

export function restoreDefaults() {
  if (!confirm(RESTORE_QUESTION)) return;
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
