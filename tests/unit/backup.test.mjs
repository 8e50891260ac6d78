// The backup file's rules: file name, member order, the merge of an imported
// file over the current records, restore defaults, and the all-or-nothing store.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  backupFileName,
  buildBackup,
  backupText,
  parseBackup,
  mergeImport,
  defaultRecords,
  IMPORT_FAILED,
  BAD_FORMAT,
  IMPORT_NOT_STORED,
} from '../../ui/src/rules/backup.js';
import { importBackupText } from '../../ui/src/views/backup-card.js';
import { state, useStorage, KEYS } from '../../ui/src/store/store.js';
import { sampleList } from '../../ui/src/store/sample-data.js';

const ORDER = ['_type', '_v', 'schedule', 'tasks', 'alarms', 'shortTermMilestones', 'readingPlans', 'profile', 'taskCheck', 'reading', 'milestoneDone'];

function records(overrides = {}) {
  return {
    schedule: [{ time: '07:30-08:00', content: '起床', emoji: '🌅', type: '休息', day: '工作日' }],
    tasks: [{ id: 'hw', name: '暑假作业', target: '≥5页', emoji: '📝' }],
    alarms: [{ time: '07:30', content: '起床', enabled: false, repeat: 'once' }],
    shortTermMilestones: [{ date: '2026-08-15', name: '一半' }],
    readingPlans: [{ id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: -200, startDate: '2026-08-01', finishDate: '2026-08-04' }],
    profile: { name: '小雨', gender: '', birthday: '', stage: '三年级', startDate: '2026-08-01' },
    taskCheck: { '2026-08-04': { hw: true, math: false } },
    reading: [{ bookId: 'book1', date: '2026-08-04', amount: 20 }],
    milestoneDone: { '2026-08-15||一半': true, '2026-08-15': true },
    ...overrides,
  };
}

describe('backup file name', () => {
  const cases = [
    { name: 'no profile', profile: null, date: new Date(2026, 7, 5), expected: '晴川历设置_我_20260805.json' },
    { name: 'profile without name', profile: {}, date: new Date(2026, 7, 5), expected: '晴川历设置_我_20260805.json' },
    { name: 'empty name', profile: { name: '' }, date: new Date(2026, 7, 5), expected: '晴川历设置_我_20260805.json' },
    { name: 'name that is not text', profile: { name: 7 }, date: new Date(2026, 7, 5), expected: '晴川历设置_我_20260805.json' },
    { name: 'named profile, single-digit month and day', profile: { name: '小雨' }, date: new Date(2027, 0, 9, 23, 59), expected: '晴川历设置_小雨_20270109.json' },
  ];
  for (const c of cases) {
    it(c.name, () => assert.equal(backupFileName(c.profile, c.date), c.expected));
  }
});

describe('export', () => {
  it('writes _type, _v and the nine records in the fixed order, profile null when there is none', () => {
    const backup = buildBackup(records({ profile: null }));
    assert.deepEqual(Object.keys(backup), ORDER);
    assert.equal(backup._type, 'qingchuan_settings_export');
    assert.equal(backup._v, 1);
    assert.equal(backup.profile, null);
  });

  it('is indented by two spaces and holds the records unchanged, in copies', () => {
    const source = records();
    const text = backupText(source);
    assert.match(text, /^\{\n {2}"_type": "qingchuan_settings_export",\n {2}"_v": 1,\n {2}"schedule": \[\n {4}\{/);
    const backup = buildBackup(source);
    backup.readingPlans[0].total = 1;
    assert.equal(source.readingPlans[0].total, -200);
    const { _type, _v, ...rest } = JSON.parse(text);
    assert.deepEqual(rest, source);
  });
});

describe('parsing a chosen file', () => {
  const refused = [
    { text: '5', message: IMPORT_FAILED + BAD_FORMAT },
    { text: 'null', message: IMPORT_FAILED + BAD_FORMAT },
    { text: '"备份"', message: IMPORT_FAILED + BAD_FORMAT },
    { text: 'true', message: IMPORT_FAILED + BAD_FORMAT },
  ];
  for (const c of refused) {
    it(`refuses the JSON value ${c.text}`, () => assert.deepEqual(parseBackup(c.text), { ok: false, message: c.message }));
  }

  it('refuses text that is not JSON with the parser’s own message', () => {
    let parserMessage;
    try {
      JSON.parse('{"schedule": [');
    } catch (error) {
      parserMessage = error.message;
    }
    assert.deepEqual(parseBackup('{"schedule": ['), { ok: false, message: IMPORT_FAILED + parserMessage });
  });

  it('accepts any object or list without looking at _type and _v', () => {
    for (const text of ['{}', '[]', '{"_type":"other","_v":99}']) assert.equal(parseBackup(text).ok, true, text);
  });
});

describe('merging an imported file', () => {
  it('restores exactly what was exported, negative totals and bare-date keys included', () => {
    const saved = records();
    const other = records({ schedule: [], tasks: [], readingPlans: [], profile: null, taskCheck: {}, milestoneDone: {} });
    assert.deepEqual(mergeImport(other, JSON.parse(backupText(saved))), saved);
  });

  it('a file with only an empty routine empties the routine and the four histories and keeps the rest', () => {
    const current = records();
    const merged = mergeImport(current, { schedule: [] });
    assert.deepEqual(merged, {
      ...current,
      schedule: [],
      alarms: [],
      taskCheck: {},
      reading: [],
      milestoneDone: {},
    });
  });

  it('a list passes as a file: settings lists and profile stay, alarms and histories are emptied', () => {
    const current = records();
    const merged = mergeImport(current, [1, 2]);
    assert.deepEqual(merged, { ...current, alarms: [], taskCheck: {}, reading: [], milestoneDone: {} });
  });

  const profileCases = [
    { name: 'profile null clears it', file: { profile: null }, expected: null },
    { name: 'no profile member keeps it', file: {}, expected: records().profile },
    { name: 'a profile member is taken as it is', file: { profile: { name: '阿木' } }, expected: { name: '阿木' } },
  ];
  for (const c of profileCases) {
    it(c.name, () => assert.deepEqual(mergeImport(records(), c.file).profile, c.expected));
  }

  it('members of the wrong kind fall back member by member', () => {
    const current = records();
    const merged = mergeImport(current, {
      schedule: { 0: 'x' },
      tasks: 'tasks',
      shortTermMilestones: null,
      readingPlans: 3,
      taskCheck: [{ hw: true }],
      milestoneDone: 'yes',
      reading: { bookId: 'book1' },
      alarms: [null, 5, { time: '08:00', enabled: 0, extra: 1 }],
    });
    assert.deepEqual(merged.schedule, current.schedule);
    assert.deepEqual(merged.tasks, current.tasks);
    assert.deepEqual(merged.shortTermMilestones, current.shortTermMilestones);
    assert.deepEqual(merged.readingPlans, current.readingPlans);
    assert.deepEqual(merged.taskCheck, {});
    assert.deepEqual(merged.milestoneDone, {});
    assert.deepEqual(merged.reading, []);
    assert.deepEqual(merged.alarms, [
      { time: '', content: '', enabled: true, repeat: 'daily' },
      { time: '', content: '', enabled: true, repeat: 'daily' },
      { time: '08:00', content: '', enabled: true, repeat: 'daily' },
    ]);
  });

  it('takes malformed entries over unfiltered and shares nothing with the file or the current records', () => {
    const file = { schedule: [null, 5, [1], { time: 9 }], reading: [{ date: '2026-08-01' }] };
    const current = records();
    const merged = mergeImport(current, file);
    assert.deepEqual(merged.schedule, [null, 5, [1], { time: 9 }]);
    assert.deepEqual(merged.reading, [{ date: '2026-08-01' }]);
    file.schedule[3].time = 10;
    current.tasks[0].name = 'changed';
    assert.equal(merged.schedule[3].time, 9);
    assert.equal(merged.tasks[0].name, '暑假作业');
  });
});

describe('restore defaults', () => {
  it('gives the sample settings, no profile and empty check-in and achievement maps, and leaves the reading log out', () => {
    const restored = defaultRecords();
    assert.deepEqual(Object.keys(restored).sort(), ['alarms', 'milestoneDone', 'profile', 'readingPlans', 'schedule', 'shortTermMilestones', 'taskCheck', 'tasks']);
    assert.equal(restored.schedule.length, 12);
    assert.equal(restored.tasks.length, 6);
    assert.equal(restored.alarms.length, 6);
    assert.deepEqual(restored.shortTermMilestones, sampleList('shortTermMilestones'));
    assert.deepEqual(restored.readingPlans.map((p) => [p.total, 'finishDate' in p]), [[200, false], [40, false]]);
    assert.equal(restored.profile, null);
    assert.deepEqual([restored.taskCheck, restored.milestoneDone], [{}, {}]);
  });

  it('hands out fresh copies every time', () => {
    defaultRecords().readingPlans[0].total = -200;
    assert.equal(defaultRecords().readingPlans[0].total, 200);
  });
});

describe('storing an import', () => {
  function failingStorage(failOnKey) {
    const items = new Map();
    return {
      items,
      getItem: (key) => (items.has(key) ? items.get(key) : null),
      setItem(key, value) {
        if (key === failOnKey && value.length > 2) throw new Error('QuotaExceededError');
        items.set(key, String(value));
      },
    };
  }

  it('puts the earlier records back and leaves the state alone when a later write fails', async () => {
    const storage = failingStorage(KEYS.taskCheck);
    useStorage(storage);
    const before = records();
    Object.assign(state, structuredClone(before));
    for (const [name, key] of Object.entries(KEYS)) storage.items.set(key, JSON.stringify(before[name]));

    const message = await importBackupText(JSON.stringify({ schedule: [], tasks: [], profile: null, taskCheck: { '2026-08-05': { hw: true } } }));

    assert.equal(message, IMPORT_FAILED + IMPORT_NOT_STORED);
    assert.deepEqual({ ...state }, before);
    for (const [name, key] of Object.entries(KEYS)) assert.deepEqual(JSON.parse(storage.items.get(key)), before[name], key);
  });
});
