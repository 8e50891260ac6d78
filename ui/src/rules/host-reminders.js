// Reminders delivered by the desktop host: the alarm list the page hands it,
// the "once" alarms it reports delivered, and today's reminders it reports
// missed. The page owns the alarms; the host keeps a copy and refuses a list
// it cannot take whole, so the list handed over always fits its limits.
import { fieldText, isPlainObject } from './fields.js';
import { switchOffOnceAlarm } from './alarms.js';

// The host's limits: at most 1000 alarms, 4096 bytes of content each, and no
// bridge message over 64 KiB (the call's envelope takes a few dozen bytes).
export const HOST_MAX_ALARMS = 1000;
export const HOST_MAX_CONTENT_BYTES = 4096;
export const HOST_MAX_PARAMS_BYTES = 64 * 1024 - 256;

const REPEATS = ['daily', 'weekday', 'weekend', 'once'];

/** @param {string} text */
function utf8Length(text) {
  return new TextEncoder().encode(text).length;
}

/**
 * An alarm's content as the host gets it: well-formed text of at most
 * HOST_MAX_CONTENT_BYTES in UTF-8, cut at a character's edge. The host names
 * alarms by this text when it reports them, so the page compares with it too.
 * @param {unknown} content
 */
export function hostContent(content) {
  const bytes = new TextEncoder().encode(fieldText(content));
  let end = Math.min(bytes.length, HOST_MAX_CONTENT_BYTES);
  // Continuation bytes are 10xxxxxx: back up to the start of a character.
  if (end < bytes.length) while (end > 0 && (bytes[end] & 0xc0) === 0x80) end -= 1;
  return new TextDecoder().decode(bytes.subarray(0, end));
}

/**
 * One alarm as the host takes it: four fields of the right kinds. A repeat
 * text the page does not know counts as daily, here as in the due test.
 * @param {unknown} alarm
 * @returns {{ time: string, content: string, enabled: boolean, repeat: string }}
 */
export function hostAlarm(alarm) {
  const a = isPlainObject(alarm) ? alarm : {};
  const repeat = fieldText(a.repeat);
  return {
    time: fieldText(a.time),
    content: hostContent(a.content),
    enabled: a.enabled !== false,
    repeat: REPEATS.includes(repeat) ? repeat : 'daily',
  };
}

/**
 * The longest start of `list` that the host takes: at most HOST_MAX_ALARMS
 * alarms whose JSON fits HOST_MAX_PARAMS_BYTES.
 * @param {ReturnType<typeof hostAlarm>[]} list
 */
function fittingStart(list) {
  let bytes = 2;
  let count = 0;
  for (const alarm of list.slice(0, HOST_MAX_ALARMS)) {
    bytes += utf8Length(JSON.stringify(alarm)) + 1;
    if (bytes > HOST_MAX_PARAMS_BYTES) break;
    count += 1;
  }
  return list.slice(0, count);
}

/**
 * The params of reminders.sync: the saved alarm list in saved order with the
 * two switches. A list too long for the host goes without its switched-off
 * alarms, which never go off; one still too long keeps the alarms that fit,
 * from the first on, since the first in saved order wins a shared minute.
 * @param {unknown} alarms the saved alarm list
 * @param {{ background: boolean, autostart: boolean }} switches
 */
export function reminderSyncParams(alarms, { background, autostart }) {
  const all = (Array.isArray(alarms) ? alarms : []).filter(isPlainObject).map(hostAlarm);
  let list = fittingStart(all);
  if (list.length < all.length) list = fittingStart(all.filter((alarm) => alarm.enabled));
  return { alarms: list, background, autostart };
}

/**
 * The reminders of a host report, [{time, content}], as texts; anything else
 * in it is dropped.
 * @param {unknown} value
 * @returns {{ time: string, content: string }[]}
 */
export function reportedAlarms(value) {
  if (!Array.isArray(value)) return [];
  return value
    .filter((entry) => isPlainObject(entry) && typeof entry.time === 'string' && typeof entry.content === 'string')
    .map((entry) => ({ time: entry.time, content: entry.content }));
}

/**
 * For each "once" alarm the host delivered, switches off the first enabled
 * "once" alarm with that time and content, and its copy in the draft, so it
 * does not go off again and a later "保存设置" does not switch it back on.
 * Returns how many it switched off, null when none (nothing changes).
 * @param {unknown} alarms the saved alarm list
 * @param {{ alarms?: unknown } | null} draft
 * @param {unknown} delivered the host's [{time, content}]
 * @returns {number | null}
 */
export function switchOffDeliveredOnce(alarms, draft, delivered) {
  const list = Array.isArray(alarms) ? alarms : [];
  let count = 0;
  for (const { time, content } of reportedAlarms(delivered)) {
    const alarm = list.find(
      (a) =>
        isPlainObject(a) &&
        a.repeat === 'once' &&
        a.enabled !== false &&
        fieldText(a.time) === time &&
        hostContent(a.content) === content,
    );
    if (alarm && switchOffOnceAlarm(alarm, draft)) count += 1;
  }
  return count > 0 ? count : null;
}

/**
 * The host's report of today's missed reminders, {date, alarms}, read safely.
 * @param {unknown} value
 * @returns {{ date: string, alarms: { time: string, content: string }[] }}
 */
export function missedReport(value) {
  const report = isPlainObject(value) ? value : {};
  return { date: typeof report.date === 'string' ? report.date : '', alarms: reportedAlarms(report.alarms) };
}

/**
 * A test for "was this alarm reported missed on `day`": the same time and
 * (as the host names it) content. A report of another day marks nothing.
 * @param {{ date: string, alarms: { time: string, content: string }[] }} report
 * @param {string} day a date key
 * @returns {(alarm: unknown) => boolean}
 */
export function missedTest(report, day) {
  if (report.date !== day || report.alarms.length === 0) return () => false;
  const keys = new Set(report.alarms.map(({ time, content }) => `${time}\n${content}`));
  return (alarm) => isPlainObject(alarm) && keys.has(`${fieldText(alarm.time)}\n${hostContent(alarm.content)}`);
}
