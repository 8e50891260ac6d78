// The automatic backups that the desktop host keeps for the page: handing it
// the backup of the saved records, its list of backups (kept here and
// announced as `backups` when read anew), reading one back and showing their
// folder. In a browser there are none and nothing here is called.
import { hostBackupSettings, hostInvoke } from '../lib/host.js';
import { backupText } from '../rules/backup.js';
import { backupEntriesOf } from '../rules/backup-list.js';
import { announceBackupList, reportBackupNotSaved, state } from './store.js';

/**
 * @typedef {import('../rules/backup-list.js').BackupEntry} BackupEntry
 * @typedef {import('../rules/backup-list.js').BackupReason} BackupReason
 * @typedef {import('../rules/backup-list.js').BackupProblem} BackupProblem
 * @typedef {{ ok: true } | ({ ok: false } & BackupProblem)} BackupOutcome
 * @typedef {{ status: 'loading' | 'ready' | 'failed', entries: BackupEntry[] }} BackupList
 */

/** True in the desktop host, which keeps backups. */
export function keepsBackups() {
  return hostBackupSettings() !== null;
}

/** @param {unknown} error */
function messageOf(error) {
  return error instanceof Error ? error.message : String(error);
}

/**
 * Hands the host a backup of the saved records, in the format of the export.
 * Resolves once the host has written it (or found it equal to the newest) or
 * refused it; never rejects. A full disk is reported to the save-failure
 * listeners as well.
 * @param {BackupReason} reason
 * @returns {Promise<BackupOutcome>}
 */
export async function handOverBackup(reason) {
  const settings = hostBackupSettings();
  if (!settings) return { ok: false, problem: 'failed', detail: 'no desktop host' };
  const json = backupText(state);
  // The host measures the UTF-8 text; one that it would refuse is not sent.
  const bytes = new TextEncoder().encode(json).length;
  if (bytes > settings.maxBytes) return { ok: false, problem: 'too-large', bytes, maxBytes: settings.maxBytes };
  try {
    await hostInvoke('backup.write', { json, reason });
  } catch (error) {
    if (messageOf(error) === 'disk full') {
      reportBackupNotSaved();
      return { ok: false, problem: 'disk-full' };
    }
    return { ok: false, problem: 'failed', detail: messageOf(error) };
  }
  return { ok: true };
}

/** @type {BackupList | null} the list as last read; null until first asked for */
let list = null;
// Only the answer to the latest request is kept, so a slow answer cannot
// replace a newer one.
let request = 0;

/** The backups as last read (newest first), or a list still loading. */
export function backupList() {
  return list ?? { status: 'loading', entries: [] };
}

/**
 * Reads the host's list of backups anew and announces it.
 * @returns {Promise<BackupList>}
 */
export async function loadBackupList() {
  const mine = ++request;
  /** @type {BackupList} */
  let read;
  try {
    read = { status: 'ready', entries: backupEntriesOf(await hostInvoke('backup.list')) };
  } catch {
    read = { status: 'failed', entries: [] };
  }
  if (mine === request) {
    list = read;
    announceBackupList();
  }
  return read;
}

/**
 * The text of a listed backup; rejects when the host cannot read it.
 * @param {string} name
 * @returns {Promise<string>}
 */
export async function readBackup(name) {
  const text = await hostInvoke('backup.read', { name });
  if (typeof text !== 'string') throw new Error('not a backup text');
  return text;
}

/** Shows the backups folder in the file manager. */
export function openBackupFolder() {
  return hostInvoke('backup.openFolder');
}
