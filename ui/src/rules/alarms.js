// Alarms: which of them are due today and in what order the reminder card
// lists them, which one the reminder poller announces at a minute, the
// reminder a routine row of the today tab adds or removes, and switching off a
// "once" alarm that has gone off. Edits here change the records they are given
// and keep the settings draft's copy in step, so a later "保存设置" neither
// loses nor revives a change made outside the settings editor.
import { now } from '../lib/clock.js';
import { dateKeyOf, nowHHMM, parseClock } from '../lib/calendar.js';
import { asRecord, fieldText, isPlainObject } from './fields.js';

/**
 * Whether an alarm goes off on the day of `moment` (now by default).
 * A switched-off alarm never does; "once" is due whenever it is tested (it is
 * switched off after it has gone off); "weekday" is Monday to Friday, "weekend"
 * Saturday and Sunday; every other repeat text counts as daily.
 * @param {unknown} alarm
 * @param {Date} [moment]
 */
export function isAlarmDueToday(alarm, moment = now()) {
  if (!isPlainObject(alarm) || alarm.enabled === false) return false;
  const repeat = alarm.repeat;
  if (repeat === 'once') return true;
  const wd = moment.getDay();
  if (repeat === 'weekday') return wd >= 1 && wd <= 5;
  if (repeat === 'weekend') return wd === 0 || wd === 6;
  return true;
}

/**
 * The alarms due on the day of `moment`, sorted by their time text. The sort
 * compares plain text (two-digit hh:mm sorts in time order) and is stable, so
 * alarms with equal times keep their saved order.
 * @param {unknown} alarms
 * @param {Date} [moment]
 * @returns {Record<string, any>[]}
 */
export function dueAlarmsSorted(alarms, moment = now()) {
  if (!Array.isArray(alarms)) return [];
  return alarms
    .filter((alarm) => isAlarmDueToday(alarm, moment))
    .map((alarm, order) => ({ alarm, order, time: fieldText(alarm.time) }))
    .sort((a, b) => (a.time < b.time ? -1 : a.time > b.time ? 1 : a.order - b.order))
    .map((entry) => entry.alarm);
}

/**
 * 'passed', 'now' or 'later': an alarm's time text against the current hh:mm.
 * Texts are compared as text, so an empty time is always passed.
 * @param {unknown} time
 * @param {string} nowText
 * @returns {'passed' | 'now' | 'later'}
 */
export function alarmState(time, nowText) {
  const t = fieldText(time);
  if (t < nowText) return 'passed';
  if (t === nowText) return 'now';
  return 'later';
}

/**
 * Whole minutes from the current hh:mm to an alarm's time, seconds ignored.
 * null when the time cannot be read as a clock time, or when it only sorts
 * later as text (a hand-typed "7:30" sorts after "20:00"), since a count of
 * zero or less would tell the child nothing true.
 * @param {unknown} time
 * @param {string} nowText
 */
export function minutesUntil(time, nowText) {
  const target = parseClock(fieldText(time));
  const current = parseClock(nowText);
  if (target === undefined || current === undefined) return null;
  const diff = target - current;
  return diff >= 1 ? diff : null;
}

/**
 * Everything the reminder card shows, as plain data: the due alarms in order
 * with their states and whether each was missed (`isMissed`: the desktop
 * host reports reminders missed while the computer slept or the app was not
 * running), the first later alarm with its minute count (or null), and the
 * count for the tag (passed alarms included).
 * @param {unknown} alarms
 * @param {Date} [moment]
 * @param {(alarm: unknown) => boolean} [isMissed]
 */
export function todayReminderList(alarms, moment = now(), isMissed = () => false) {
  const nowText = nowHHMM(moment);
  const rows = dueAlarmsSorted(alarms, moment).map((alarm) => ({
    time: fieldText(alarm.time),
    content: fieldText(alarm.content),
    state: alarmState(alarm.time, nowText),
    missed: isMissed(alarm),
  }));
  const upcoming = rows.find((row) => row.state === 'later');
  const next = upcoming ? { content: upcoming.content, minutes: minutesUntil(upcoming.time, nowText) } : null;
  return { rows, next, count: rows.length };
}

/**
 * A fresh poller memory: the date of the previous tick and the minutes
 * announced on that date.
 * @returns {{ date: string, fired: Set<string> }}
 */
export function createReminderMemory() {
  return { date: '', fired: new Set() };
}

/**
 * One poller tick. Empties the announced minutes when the date has changed
 * (so 00:00 goes off on the new day), then returns the first alarm in saved
 * order that is due and set exactly to the current minute, recording that
 * minute; null when the minute was already announced or nothing is due.
 * Each minute announces at most one alarm: others sharing it stay silent.
 * @param {{ date: string, fired: Set<string> }} memory
 * @param {unknown} alarms
 * @param {Date} [moment]
 */
export function takeDueAlarm(memory, alarms, moment = now()) {
  const key = dateKeyOf(moment);
  if (key !== memory.date) {
    memory.date = key;
    memory.fired.clear();
  }
  const minute = nowHHMM(moment);
  if (memory.fired.has(minute)) return null;
  const list = Array.isArray(alarms) ? alarms : [];
  const alarm = list.find((a) => isAlarmDueToday(a, moment) && fieldText(a.time) === minute);
  if (!alarm) return null;
  memory.fired.add(minute);
  return alarm;
}

/**
 * Switches off a "once" alarm that has just gone off, and its copy in the
 * draft when there is one, so it goes off exactly once and a later "保存设置"
 * does not switch it back on. Returns true when it did, null when the alarm
 * is no enabled "once" alarm (nothing changes).
 * @param {any} alarm an element of the saved alarm list
 * @param {{ alarms?: unknown } | null} draft
 * @returns {true | null}
 */
export function switchOffOnceAlarm(alarm, draft) {
  if (!isPlainObject(alarm) || alarm.repeat !== 'once' || alarm.enabled === false) return null;
  alarm.enabled = false;
  if (draft && Array.isArray(draft.alarms)) {
    const copy = draft.alarms.find(
      (a) =>
        isPlainObject(a) &&
        a.repeat === 'once' &&
        a.enabled !== false &&
        a.time === alarm.time &&
        a.content === alarm.content,
    );
    if (copy) copy.enabled = false;
  }
  return true;
}

/**
 * The text of a routine row's time before the first "-", trimmed; a single
 * time ("21:00") is its own start.
 * @param {unknown} row
 */
export function routineStartTime(row) {
  return fieldText(asRecord(row).time).split('-')[0].trim();
}

/**
 * The repeat value a reminder made from a routine row gets: its day type
 * mapped onto the alarm's weekday/weekend split, daily for anything else.
 * @param {unknown} day
 */
export function repeatForDayType(day) {
  if (day === '工作日') return 'weekday';
  if (day === '节假日') return 'weekend';
  return 'daily';
}

/**
 * Index of the first alarm that belongs to a routine row: the same time as the
 * row's start, or the same content (exact text). -1 when there is none. The
 * same rule gives the button its added look and picks the alarm a click
 * removes, so the look always tells what a click will do.
 * @param {unknown} alarms
 * @param {unknown} row
 */
export function findRowAlarm(alarms, row) {
  if (!Array.isArray(alarms)) return -1;
  const start = routineStartTime(row);
  const content = fieldText(asRecord(row).content);
  return alarms.findIndex(
    (alarm) => isPlainObject(alarm) && (fieldText(alarm.time) === start || fieldText(alarm.content) === content),
  );
}

/**
 * A test for "does this routine row have an alarm" that answers exactly as
 * `findRowAlarm(alarms, row) >= 0`, but looks the alarms up once for all rows:
 * hundreds of rows each searching hundreds of alarms cost a frame's time.
 * @param {unknown} alarms
 * @returns {(row: unknown) => boolean}
 */
export function rowAlarmTest(alarms) {
  const times = new Set();
  const contents = new Set();
  for (const alarm of Array.isArray(alarms) ? alarms : []) {
    if (!isPlainObject(alarm)) continue;
    times.add(fieldText(alarm.time));
    contents.add(fieldText(alarm.content));
  }
  return (row) => times.has(routineStartTime(row)) || contents.has(fieldText(asRecord(row).content));
}

/**
 * Adds or removes the reminder of the routine row at `idx` (an index into the
 * whole saved routine) in the saved alarms and, when there is a draft, in the
 * draft's alarms as a separate copy. Returns 'added', 'removed', or null when
 * the row is missing or has no time (nothing changes).
 * @param {{ schedule: unknown, alarms: unknown }} records
 * @param {{ alarms?: unknown } | null} draft
 * @param {number} idx
 * @returns {'added' | 'removed' | null}
 */
export function toggleRoutineAlarm(records, draft, idx) {
  if (!Array.isArray(records.schedule) || !Number.isInteger(idx) || idx < 0) return null;
  const row = asRecord(records.schedule[idx]);
  const start = routineStartTime(row);
  if (!fieldText(row.time) || !start) return null;
  const draftAlarms = draft && Array.isArray(draft.alarms) ? draft.alarms : null;

  const found = findRowAlarm(records.alarms, row);
  if (found >= 0 && Array.isArray(records.alarms)) {
    records.alarms.splice(found, 1);
    if (draftAlarms) {
      const inDraft = findRowAlarm(draftAlarms, row);
      if (inDraft >= 0) draftAlarms.splice(inDraft, 1);
    }
    return 'removed';
  }

  const alarm = { time: start, content: fieldText(row.content), enabled: true, repeat: repeatForDayType(row.day) };
  const alarms = Array.isArray(records.alarms) ? records.alarms : (records.alarms = []);
  alarms.push(alarm);
  if (draftAlarms) draftAlarms.push({ ...alarm });
  return 'added';
}

/**
 * Every alarm gets exactly time, content, enabled and repeat. A value that is
 * not a list gives no alarms.
 * @param {unknown} value
 * @returns {{ time: any, content: any, enabled: boolean, repeat: any }[]}
 */
export function normalizeAlarms(value) {
  if (!Array.isArray(value)) return [];
  return value.map((element) => {
    const a = isPlainObject(element) ? element : {};
    return {
      time: a.time ? a.time : '',
      content: a.content ? a.content : '',
      enabled: a.enabled !== false,
      repeat: a.repeat ? a.repeat : 'daily',
    };
  });
}
