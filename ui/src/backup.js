// The JSON backup: export of every record into one file, import of such a file
// (replacing the current data), and restore of the sample settings. The file
// is only ever parsed as data (JSON.parse); nothing in it is run or put into
// markup unescaped.
import { state, KEYS, saveRecord, normalizeAlarms, isPlainObject, makeSettingsDraft, deepCopy, sampleList } from './store.js';
import { now } from './clock.js';
import { pad2 } from './calendar.js';
import { showToast } from './toast.js';
import { downloadFile, downloadFailedMessage } from './download.js';
import { renderSettings } from './settings.js';
import { renderToday } from './today.js';
import { renderCheckIn } from './checkin.js';
import { renderSubtitle, renderCategoryBadges, renderThemeButtons, renderDateBadge } from './header.js';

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

const RESTORED = ['schedule', 'tasks', 'alarms', 'shortTermMilestones', 'readingPlans', 'profile', 'milestoneDone', 'taskCheck'];

/** "晴川历设置_" + name (or 我) + "_" + local yyyymmdd + ".json". */
export function backupFileName(profile, date) {
  const name = isPlainObject(profile) && typeof profile.name === 'string' && profile.name ? profile.name : '我';
  const day = `${date.getFullYear()}${pad2(date.getMonth() + 1)}${pad2(date.getDate())}`;
  return `晴川历设置_${name}_${day}.json`;
}

/** The backup object of the saved records: _type, _v, then the nine records. */
export function buildBackup(records) {
  const backup = { _type: BACKUP_TYPE, _v: 1 };
  for (const name of BACKUP_MEMBERS) backup[name] = name === 'profile' ? (records.profile ?? null) : records[name];
  return deepCopy(backup);
}

/** The text of the backup file, indented by two spaces. */
export function backupText(records) {
  return JSON.stringify(buildBackup(records), null, 2);
}

/**
 * Reads the text of a chosen file. Returns { ok: true, data } for any JSON
 * object (lists are objects too; _type and _v are not examined), otherwise
 * { ok: false, message } with the message to show.
 */
export function parseBackup(text) {
  let data;
  try {
    data = JSON.parse(text);
  } catch (error) {
    return { ok: false, message: IMPORT_FAILED + (error && error.message ? error.message : String(error)) };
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
 */
export function mergeImport(current, file) {
  const has = (name) => Object.prototype.hasOwnProperty.call(file, name);
  const listOr = (name, otherwise) => (Array.isArray(file[name]) ? file[name] : otherwise);
  const mapOrEmpty = (name) => (isPlainObject(file[name]) ? file[name] : {});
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

/**
 * Puts `records` into the state and storage as one change: when a write fails
 * (storage full), the records written so far get their old values back and the
 * state stays as it was. Returns true when every record was stored.
 */
function replaceRecords(records) {
  const names = Object.keys(records);
  const before = {};
  for (const name of names) before[name] = state[name];
  const written = [];
  for (const name of names) {
    if (!saveRecord(KEYS[name], records[name])) {
      for (const done of written) saveRecord(KEYS[done], before[done]);
      return false;
    }
    written.push(name);
  }
  Object.assign(state, records);
  return true;
}

// A render that throws on odd data must not keep the others (and the result
// message) from running; the error still reaches the page's error log.
function renderAfterReplace() {
  makeSettingsDraft();
  for (const render of [renderSettings, renderToday, renderCheckIn, renderSubtitle, renderCategoryBadges, renderThemeButtons, renderDateBadge]) {
    try {
      render();
    } catch (error) {
      if (typeof globalThis.reportError === 'function') globalThis.reportError(error);
      else console.error(error);
    }
  }
}

/** Exports the saved records; says so only once the file is saved, or why it
 *  could not be. */
export async function exportSettings() {
  const fileName = backupFileName(state.profile, now());
  const saved = await downloadFile(fileName, new Blob([backupText(state)], { type: 'application/json' }));
  if (saved.ok) showToast('已导出 ' + fileName + '，已保存到浏览器下载目录', 3500);
  else alert(downloadFailedMessage(saved));
}

/** Imports the text of a chosen file; returns the message shown. */
export function importBackupText(text) {
  const parsed = parseBackup(text);
  if (!parsed.ok) return parsed.message;
  if (!replaceRecords(mergeImport(state, parsed.data))) return IMPORT_FAILED + IMPORT_NOT_STORED;
  renderAfterReplace();
  return IMPORT_DONE;
}

async function importChosenFile(input) {
  const file = input.files && input.files[0];
  if (!file) return;
  let message;
  try {
    message = importBackupText(await file.text());
  } catch (error) {
    message = IMPORT_FAILED + (error && error.message ? error.message : String(error));
  } finally {
    // Cleared every time, so choosing the same file again starts a new import.
    input.value = '';
  }
  alert(message);
}

export function restoreDefaults() {
  if (!confirm(RESTORE_QUESTION)) return;
  if (!replaceRecords(defaultRecords())) {
    alert(RESTORE_NOT_STORED);
    return;
  }
  renderAfterReplace();
  alert(RESTORE_DONE);
}

export function bindBackup() {
  document.getElementById('exportSettings')?.addEventListener('click', exportSettings);
  const input = document.getElementById('importFile');
  document.getElementById('importSettings')?.addEventListener('click', () => input?.click());
  input?.addEventListener('change', () => importChosenFile(input));
  document.getElementById('restoreDefaults')?.addEventListener('click', restoreDefaults);
}
