// The desktop host's automatic backups as the page shows them: the host's list
// read defensively (it names files in a folder anyone can write to), each
// backup's time and contents as text, and the questions and messages around
// restoring one. Nothing here touches the host, the DOM or storage.
import { weekdayName } from '../lib/calendar.js';
import { isPlainObject } from './fields.js';

/**
 * @typedef {{ tasks: number, checkInDays: number, readingEntries: number, milestones: number }} BackupCounts
 * @typedef {{ name: string, at: string, readable: boolean, counts: BackupCounts | null }} BackupEntry
 * @typedef {'interval' | 'close' | 'before-import' | 'before-restore' | 'before-defaults'} BackupReason
 * Why a backup was not written: too large for the host, a full disk, or the
 * host's error message.
 * @typedef {{ problem: 'too-large', bytes: number, maxBytes: number } | { problem: 'disk-full' } | { problem: 'failed', detail: string }} BackupProblem
 */

const COUNT_NAMES = /** @type {const} */ (['tasks', 'checkInDays', 'readingEntries', 'milestones']);

export const RESTORE_FAILED = '恢复失败：';
export const BACKUP_NOT_READ = '这份备份无法读取，原有数据保持不变';
export const RESTORE_BACKUP_NOT_STORED = '存储空间不足，数据未恢复，原有数据保持不变';

/**
 * @param {unknown} value
 * @returns {value is number}
 */
function isCount(value) {
  return typeof value === 'number' && Number.isInteger(value) && value >= 0;
}

/**
 * @param {unknown} counts
 * @returns {BackupCounts | null}
 */
function countsOf(counts) {
  if (!isPlainObject(counts) || !COUNT_NAMES.every((name) => isCount(counts[name]))) return null;
  return { tasks: counts.tasks, checkInDays: counts.checkInDays, readingEntries: counts.readingEntries, milestones: counts.milestones };
}

/**
 * The host's answer to `backup.list` as entries, in the host's order (newest
 * first). Entries without a name are left out; one whose contents are not
 * four counts is unreadable, whatever the host said.
 * @param {unknown} answer
 * @returns {BackupEntry[]}
 */
export function backupEntriesOf(answer) {
  if (!Array.isArray(answer)) return [];
  /** @type {BackupEntry[]} */
  const entries = [];
  for (const item of answer) {
    if (!isPlainObject(item) || typeof item.name !== 'string' || item.name === '') continue;
    const counts = item.readable === true ? countsOf(item.counts) : null;
    entries.push({ name: item.name, at: typeof item.at === 'string' ? item.at : '', readable: counts !== null, counts });
  }
  return entries;
}

/**
 * The newest backup that can be restored, or null.
 * @param {BackupEntry[]} entries newest first
 */
export function newestReadable(entries) {
  return entries.find((entry) => entry.readable) ?? null;
}

/**
 * "2026-08-05 周三 10:10:10" for the host's local date-time
 * "2026-08-05T10:10:10"; the file's name when the time is not of that form.
 * @param {BackupEntry} entry
 */
export function backupTimeText(entry) {
  const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}:\d{2}:\d{2})$/.exec(entry.at);
  if (!m) return entry.name;
  const day = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return `${m[1]}-${m[2]}-${m[3]} ${weekdayName(day)} ${m[4]}`;
}

/**
 * What a backup holds: "任务 2 项 · 打卡 2 天 · 阅读记录 1 条 · 里程碑 1 个".
 * @param {BackupCounts} counts
 */
export function backupContentsText(counts) {
  return `任务 ${counts.tasks} 项 · 打卡 ${counts.checkInDays} 天 · 阅读记录 ${counts.readingEntries} 条 · 里程碑 ${counts.milestones} 个`;
}

/**
 * "10 分钟" or, for the shortened intervals of tests, "2 秒".
 * @param {number} ms
 */
export function intervalText(ms) {
  return ms % 60000 === 0 ? `${ms / 60000} 分钟` : `${Math.round(ms / 1000)} 秒`;
}

/** @param {number} bytes */
function megabytes(bytes) {
  return String(Math.round((bytes / 1048576) * 10) / 10);
}

/**
 * Why a backup was not written, as the page says it.
 * @param {BackupProblem} outcome
 */
export function backupProblemText(outcome) {
  if (outcome.problem === 'too-large') {
    return `数据有 ${megabytes(outcome.bytes)} MB，超过了自动备份 ${megabytes(outcome.maxBytes)} MB 的上限`;
  }
  if (outcome.problem === 'disk-full') return '磁盘空间已满';
  return `备份文件写入出错（${outcome.detail}）`;
}

/**
 * The note for an automatic backup (after changes, at closing) that was not
 * written.
 * @param {BackupProblem} outcome
 */
export function automaticBackupFailedText(outcome) {
  return `⚠️ 自动备份未保存：${backupProblemText(outcome)}。请在「设置 → 数据管理」导出备份。`;
}

// What the user is about to do when the backup before it fails.
/** @type {Record<string, string>} */
const REPLACEMENTS = { 'before-import': '导入', 'before-restore': '恢复备份', 'before-defaults': '恢复默认' };

/**
 * The question when the backup of the current data, made right before an
 * import, a restore or restore-defaults, could not be written.
 * @param {BackupReason} reason
 * @param {BackupProblem} outcome
 */
export function continueWithoutBackupQuestion(reason, outcome) {
  return `未能先备份现在的数据：${backupProblemText(outcome)}。\n仍要继续${REPLACEMENTS[reason] ?? ''}吗？`;
}

/**
 * The confirmation before a readable backup of the list replaces the current
 * data.
 * @param {BackupEntry} entry
 * @param {BackupCounts} counts its counts
 */
export function restoreQuestion(entry, counts) {
  return `恢复备份会用 ${backupTimeText(entry)} 的备份（${backupContentsText(counts)}）替换现在的设置与记录。\n现在的数据会先自动备份一份。确定继续吗？`;
}

/**
 * The offer at a start that found none of the planner's records.
 * @param {BackupEntry} entry the newest readable backup
 * @param {BackupCounts} counts its counts
 */
export function recoveryQuestion(entry, counts) {
  return `本机没有找到已保存的数据，但找到了自动备份。\n最新一份：${backupTimeText(entry)}（${backupContentsText(counts)}）\n要用它恢复数据吗？点「取消」则重新开始。`;
}

/**
 * The message after a backup was restored.
 * @param {BackupEntry} entry
 */
export function restoredText(entry) {
  return `已恢复 ${backupTimeText(entry)} 的备份，设置与记录已更新 ✅`;
}
