// The JSON backup: the file's name and members, reading a chosen file, the
// records an import leaves, and the records restore-defaults writes. The file
// is only ever parsed as data (JSON.parse); nothing in it is run or put into
// markup unescaped.
import { pad2 } from '../lib/calendar.js';
import { deepCopy } from '../lib/copy.js';
import { sampleList } from '../store/sample-data.js';
import { normalizeAlarms } from './alarms.js';
import { isPlainObject } from './fields.js';

export const BACKUP_TYPE = 'qingchuan_settings_export';
export const IMPORT_FAILED = '导入失败：';
export const BAD_FORMAT = '文件格式不正确';
export const IMPORT_DONE = '导入成功，设置与记录已更新 ✅';
// Shown when the new data did not reach storage and the old data was put back,
// so that nothing is ever left half-replaced.
export const IMPORT_NOT_STORED = '存储空间不足，数据未导入，原有数据保持不变';
export const RESTORE_QUESTION = '恢复默认设置会把作息表、每日任务、闹钟、里程碑、档案重置为出厂值。\n打卡记录与连续打卡天数将清空，阅读记录保留。确定继续吗？';
export const RESTORE_NOT_STORED = '恢复默认失败：存储空间不可用，原有数据保持不变';
export const RESTORE_DONE = '已恢复默认设置 ✅（打卡记录与连续打卡已清空，阅读记录保留）';

// The members of the file after _type and _v, in the order they are written.
export const BACKUP_MEMBERS = Object.freeze([
  'schedule',
  'tasks',
  'alarms',
  'shortTermMilestones',
  'readingPlans',
  'profile',
  'taskCheck',
  'reading',
  'milestoneDone',
]);

/**
 * "晴川历设置_" + name (or 我) + "_" + local yyyymmdd + ".json".
 * @param {unknown} profile
 * @param {Date} date
 */
export function backupFileName(profile, date) {
  const name = isPlainObject(profile) && typeof profile.name === 'string' && profile.name ? profile.name : '我';
  const day = `${date.getFullYear()}${pad2(date.getMonth() + 1)}${pad2(date.getDate())}`;
  return `晴川历设置_${name}_${day}.json`;
}

/**
 * The backup object of the saved records: _type, _v, then the nine records.
 * @param {Record<string, any>} records
 * @returns {Record<string, any>}
 */
export function buildBackup(records) {
  /** @type {Record<string, unknown>} */
  const backup = { _type: BACKUP_TYPE, _v: 1 };
  for (const name of BACKUP_MEMBERS) backup[name] = name === 'profile' ? (records.profile ?? null) : records[name];
  return deepCopy(backup);
}

/**
 * The text of the backup file, indented by two spaces.
 * @param {Record<string, any>} records
 */
export function backupText(records) {
  return JSON.stringify(buildBackup(records), null, 2);
}

/**
 * Reads the text of a chosen file. Returns { ok: true, data } for any JSON
 * object (lists are objects too; _type and _v are not examined), otherwise
 * { ok: false, message } with the message to show.
 * @param {string} text
 * @returns {{ ok: true, data: Record<string, any> } | { ok: false, message: string }}
 */
export function parseBackup(text) {
  let data;
  try {
    data = JSON.parse(text);
  } catch (error) {
    return { ok: false, message: IMPORT_FAILED + (error instanceof Error && error.message ? error.message : String(error)) };
  }
  if (data === null || typeof data !== 'object') return { ok: false, message: IMPORT_FAILED + BAD_FORMAT };
  return { ok: true, data };
}

/**
 * The nine records after importing `file` over `current`. The settings lists
 * keep their current value unless the file has a list; alarms, check-ins,
 * reading log and achievements come from the file or are emptied; the profile
 * is taken whenever the file has a member of that name, null included.
 * Entries inside the lists are taken over as they are; every value is a copy.
 * @param {Record<string, any>} current
 * @param {Record<string, any>} file
 * @returns {Record<string, any>}
 */
export function mergeImport(current, file) {
  const has = (/** @type {string} */ name) => Object.prototype.hasOwnProperty.call(file, name);
  const listOr = (/** @type {string} */ name, /** @type {unknown} */ otherwise) => (Array.isArray(file[name]) ? file[name] : otherwise);
  const mapOrEmpty = (/** @type {string} */ name) => (isPlainObject(file[name]) ? file[name] : {});
  return deepCopy({
    schedule: listOr('schedule', current.schedule),
    tasks: listOr('tasks', current.tasks),
    alarms: normalizeAlarms(file.alarms),
    shortTermMilestones: listOr('shortTermMilestones', current.shortTermMilestones),
    readingPlans: listOr('readingPlans', current.readingPlans),
    profile: has('profile') ? file.profile : (current.profile ?? null),
    taskCheck: mapOrEmpty('taskCheck'),
    reading: listOr('reading', []),
    milestoneDone: mapOrEmpty('milestoneDone'),
  });
}

/** The records restore-defaults writes: the sample settings, no profile, no
 *  check-ins and no achievements. The reading log is not among them. */
export function defaultRecords() {
  return {
    schedule: sampleList('schedule'),
    tasks: sampleList('tasks'),
    alarms: sampleList('alarms'),
    shortTermMilestones: sampleList('shortTermMilestones'),
    readingPlans: sampleList('readingPlans'),
    profile: null,
    milestoneDone: {},
    taskCheck: {},
  };
}
