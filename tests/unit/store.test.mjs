import { describe, it, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  KEYS, state, useStorage, loadState, loadRecord, recordExists, saveRecord, update, markStorageNotPersistent,
  makeSettingsDraft, getDraft, onSaveFailure, store, memoOnRecords, startedWithoutRecords,
  SWITCH_KEYS, reminderSwitches, setReminderSwitch,
} from '../../ui/src/store/store.js';
import { normalizeAlarms, switchOffOnceAlarm, toggleRoutineAlarm } from '../../ui/src/rules/alarms.js';
import { markBookDone } from '../../ui/src/rules/reading.js';
import { addLogEntry } from '../../ui/src/rules/reading-log.js';
import { sampleList } from '../../ui/src/store/sample-data.js';

/** A minimal stand-in for local storage. */
function memoryStorage(entries = {}, { failWrites = false, failReads = false } = {}) {
  const map = new Map(Object.entries(entries));
  return {
    map,
    getItem(key) {
      if (failReads) throw new Error('SecurityError');
      return map.has(key) ? map.get(key) : null;
    },
    setItem(key, value) {
      if (failWrites) throw new Error('QuotaExceededError');
      map.set(key, String(value));
    },
  };
}

function loadFrom(entries, options) {
  const storage = memoryStorage(entries, options);
  useStorage(storage);
  loadState();
  return storage;
}

describe('start-up load', () => {
  it('first start: the sample set in memory and nothing written', () => {
    const storage = loadFrom({});
    assert.equal(state.schedule.length, 12);
    assert.equal(state.tasks.length, 6);
    assert.equal(state.alarms.length, 6);
    assert.equal(state.shortTermMilestones.length, 3);
    assert.equal(state.readingPlans.length, 2);
    assert.deepEqual(state.taskCheck, {});
    assert.deepEqual(state.milestoneDone, {});
    assert.deepEqual(state.reading, []);
    assert.equal(state.profile, null);
    assert.equal(storage.map.size, 0);
  });

  it('unreadable storage gives every fallback', () => {
    loadFrom({ [KEYS.schedule]: '[]' }, { failReads: true });
    assert.equal(state.schedule.length, 12);
    assert.equal(state.alarms.length, 6);
    assert.equal(state.profile, null);
  });

  const cases = [
    { name: 'alarms "{}" (JSON, not a list) gives no alarms', key: 'alarms', text: '{}', expect: [] },
    { name: 'alarms "{" (not JSON) gives the sample alarms', key: 'alarms', text: '{', expect: () => sampleList('alarms') },
    { name: 'alarms "" gives the sample alarms', key: 'alarms', text: '', expect: () => sampleList('alarms') },
    { name: 'routine "{}" gives the sample routine', key: 'schedule', text: '{}', expect: () => sampleList('schedule') },
    { name: 'routine "5" gives the sample routine', key: 'schedule', text: '5', expect: () => sampleList('schedule') },
    { name: 'routine "[]" stays empty', key: 'schedule', text: '[]', expect: [] },
    { name: 'tasks "null" gives the sample tasks', key: 'tasks', text: 'null', expect: () => sampleList('tasks') },
    { name: 'milestones "{}" give the sample milestones', key: 'shortTermMilestones', text: '{}', expect: () => sampleList('shortTermMilestones') },
    { name: 'plans "[]" stay empty', key: 'readingPlans', text: '[]', expect: [] },
    {
      name: 'an alarm with only a time is completed',
      key: 'alarms',
      text: '[{"time":"08:00"}]',
      expect: [{ time: '08:00', content: '', enabled: true, repeat: 'daily' }],
    },
    {
      name: 'enabled 0 counts as enabled; only false switches off',
      key: 'alarms',
      text: '[{"time":"08:00","enabled":0},{"time":"09:00","enabled":false,"repeat":"once","extra":1},null]',
      expect: [
        { time: '08:00', content: '', enabled: true, repeat: 'daily' },
        { time: '09:00', content: '', enabled: false, repeat: 'once' },
        { time: '', content: '', enabled: true, repeat: 'daily' },
      ],
    },
    {
      name: 'reading entries without a book are dropped in memory',
      key: 'reading',
      text: '[{"bookId":"book1","date":"2026-08-01","amount":15},{"date":"2026-08-02","amount":3},{"bookId":""},null]',
      expect: [{ bookId: 'book1', date: '2026-08-01', amount: 15 }],
    },
    { name: 'reading that is not a list is empty', key: 'reading', text: '{"a":1}', expect: [] },
    { name: 'check-ins that are a list become an empty map', key: 'taskCheck', text: '[1,2]', expect: {} },
    { name: 'check-ins that are null become an empty map', key: 'taskCheck', text: 'null', expect: {} },
    { name: 'achievements that are a number become an empty map', key: 'milestoneDone', text: '7', expect: {} },
    { name: 'profile null stays null', key: 'profile', text: 'null', expect: null },
    { name: 'profile {} stays {}', key: 'profile', text: '{}', expect: {} },
    { name: 'profile that is a text becomes null', key: 'profile', text: '"小雨"', expect: null },
    { name: 'profile that is a list becomes null', key: 'profile', text: '[]', expect: null },
  ];
  for (const c of cases) {
    it(c.name, () => {
      loadFrom({ [KEYS[c.key]]: c.text });
      assert.deepEqual(state[c.key], typeof c.expect === 'function' ? c.expect() : c.expect);
    });
  }

  // Whether a start found anything of the user's decides the offer to restore
  // a backup: only a start with every record absent or unreadable counts.
  const starts = [
    { name: 'nothing stored', entries: {}, without: true },
    { name: 'only the theme', entries: { undefined: '"cool"' }, without: true },
    { name: 'only broken or wrong-kind records', entries: { [KEYS.schedule]: '[{', [KEYS.tasks]: '{}', [KEYS.taskCheck]: '[]', [KEYS.profile]: '"小雨"', [KEYS.reading]: '' }, without: true },
    { name: 'an empty routine', entries: { [KEYS.schedule]: '[]' }, without: false },
    { name: 'a stored null profile (after restore-defaults)', entries: { [KEYS.profile]: 'null' }, without: false },
    { name: 'an empty check-in map beside broken records', entries: { [KEYS.taskCheck]: '{}', [KEYS.schedule]: '{' }, without: false },
  ];
  for (const start of starts) {
    it(`a start with ${start.name} ${start.without ? 'found no records' : 'found records'}`, () => {
      loadFrom(start.entries);
      assert.equal(startedWithoutRecords(), start.without);
    });
  }
  it('a start with unreadable storage found no records', () => {
    loadFrom({ [KEYS.schedule]: '[]' }, { failReads: true });
    assert.equal(startedWithoutRecords(), true);
  });

  it('a dropped reading entry stays in storage until the log is saved again', () => {
    const text = '[{"date":"2026-08-02","amount":3}]';
    const storage = loadFrom({ [KEYS.reading]: text });
    assert.equal(storage.map.get(KEYS.reading), text);
    update(['reading'], () => true);
    assert.equal(storage.map.get(KEYS.reading), '[]');
  });
});

describe('records', () => {
  beforeEach(() => loadFrom({}));

  it('loadRecord returns the fallback for absent, empty and broken text, and null for null', () => {
    useStorage(memoryStorage({ a: '', b: '{', c: 'null', d: '[1]' }));
    assert.equal(loadRecord('missing', 'fb'), 'fb');
    assert.equal(loadRecord('a', 'fb'), 'fb');
    assert.equal(loadRecord('b', 'fb'), 'fb');
    assert.equal(loadRecord('c', 'fb'), null);
    assert.deepEqual(loadRecord('d', 'fb'), [1]);
  });

  it('recordExists sees any text, even an empty or broken one', () => {
    useStorage(memoryStorage({ a: '', b: '{' }));
    assert.equal(recordExists('a'), true);
    assert.equal(recordExists('b'), true);
    assert.equal(recordExists('c'), false);
    useStorage(memoryStorage({ a: '1' }, { failReads: true }));
    assert.equal(recordExists('a'), false);
  });

  it('saveRecord writes compact JSON and reports success', () => {
    const storage = memoryStorage();
    useStorage(storage);
    assert.equal(saveRecord('k', { a: [1, { b: 'c' }] }), true);
    assert.equal(storage.map.get('k'), '{"a":[1,{"b":"c"}]}');
  });

  it('a failed write never throws, reports failure and tells the listeners', () => {
    const failed = [];
    onSaveFailure((key) => failed.push(key));
    useStorage(memoryStorage({}, { failWrites: true }));
    const { saved } = update(['tasks'], (records) => records.tasks.push({ id: 't1', name: '新任务', target: '', emoji: '✅' }));
    assert.equal(saved, false);
    assert.deepEqual(failed, [KEYS.tasks]);
    assert.equal(state.tasks.at(-1).id, 't1', 'the in-memory change stays');
  });

  it('on storage that will not be kept, writes go on but every save reports failure, and the listeners hear it at once', () => {
    const heard = [];
    onSaveFailure((key) => heard.push(key));
    const storage = memoryStorage();
    useStorage(storage);
    markStorageNotPersistent();
    assert.deepEqual(heard, [null]);
    assert.equal(saveRecord('k', [1]), false);
    assert.equal(storage.map.get('k'), '[1]', 'this session still reads it back');
    assert.deepEqual(heard, [null, 'k']);
  });

  it('normalizeAlarms gives no alarms for anything but a list', () => {
    for (const value of [undefined, null, {}, 'x', 3]) assert.deepEqual(normalizeAlarms(value), []);
  });
});

describe('deep copies', () => {
  it('changing a plan taken from the sample never changes the sample', () => {
    loadFrom({});
    state.readingPlans[0].total = -200;
    state.readingPlans[0].finishDate = '2026-08-09';
    state.schedule[0].content = '改过';
    const fresh = sampleList('readingPlans');
    assert.equal(fresh[0].total, 200);
    assert.equal('finishDate' in fresh[0], false);
    assert.equal(sampleList('schedule')[0].content, '起床、洗漱、早餐');
  });

  it('sample milestones carry only date and name', () => {
    for (const m of sampleList('shortTermMilestones')) assert.deepEqual(Object.keys(m), ['date', 'name']);
  });

  it('the draft copies six records, a null profile becoming {}', () => {
    loadFrom({});
    const draft = makeSettingsDraft();
    assert.deepEqual(Object.keys(draft).sort(), ['alarms', 'profile', 'readingPlans', 'schedule', 'shortTermMilestones', 'tasks']);
    assert.deepEqual(draft.profile, {});
    draft.schedule[0].content = '草稿';
    assert.equal(state.schedule[0].content, '起床、洗漱、早餐');
    assert.equal(getDraft(), draft);
    assert.notEqual(makeSettingsDraft(), draft, 'making it again replaces it');
  });

  it('a plan finished outside the editor is carried into the draft', () => {
    loadFrom({});
    makeSettingsDraft();
    update(['readingPlans'], (records, draft) => {
      records.reading.push({ bookId: 'book1', date: '2026-08-09', amount: 200 });
      return markBookDone(records, draft, 'book2', '2026-08-10');
    });
    assert.deepEqual(
      getDraft().readingPlans.map((plan) => [plan.total, plan.finishDate]),
      [[-200, '2026-08-09'], [40, '2026-08-10']],
      'completed through the log, and marked by hand',
    );
  });
});

describe('sample data', () => {
  it('keeps the exact emoji sequences', () => {
    const family = sampleList('schedule').find((row) => row.content === '亲子阅读/讲故事').emoji;
    assert.deepEqual([...family].map((c) => c.codePointAt(0).toString(16)), ['1f468', '200d', '1f469', '200d', '1f467']);
    const pen = sampleList('tasks').find((t) => t.id === 'write').emoji;
    assert.deepEqual([...pen].map((c) => c.codePointAt(0).toString(16)), ['1f58a', 'fe0f']);
  });
});

describe('update: the one way records change', () => {
  /** Storage that records the keys written, in order. */
  function recording(entries = {}, options = {}) {
    const storage = memoryStorage(entries, options);
    const setItem = storage.setItem;
    storage.writes = [];
    storage.setItem = (key, value) => {
      storage.writes.push(key);
      setItem(key, value);
    };
    return storage;
  }
  function start(entries, options) {
    const storage = recording(entries, options);
    useStorage(storage);
    loadState();
    const events = [];
    const listener = (event) => events.push(event.detail.records);
    store.addEventListener('change', listener);
    return { storage, events, stop: () => store.removeEventListener('change', listener) };
  }

  it('applies the edit, saves the named records whole in order, and announces them in one event', () => {
    const { storage, events, stop } = start({});
    const { result, saved } = update(['tasks', 'taskCheck'], (records) => {
      records.tasks.push({ id: 't1', name: '新', target: '', emoji: '✅' });
      records.taskCheck['2026-08-05'] = { t1: true };
      return 'done';
    });
    stop();
    assert.deepEqual({ result, saved }, { result: 'done', saved: true });
    assert.deepEqual(storage.writes, [KEYS.tasks, KEYS.taskCheck]);
    assert.equal(storage.map.get(KEYS.tasks), JSON.stringify(state.tasks));
    assert.equal(storage.map.get(KEYS.taskCheck), '{"2026-08-05":{"t1":true}}');
    assert.deepEqual(events, [['tasks', 'taskCheck']]);
  });

  it('an edit that returns null changed nothing: nothing is saved or announced', () => {
    const { storage, events, stop } = start({});
    assert.deepEqual(update(['alarms'], () => null), { result: null, saved: true });
    stop();
    assert.deepEqual(storage.writes, []);
    assert.deepEqual(events, []);
  });

  // Where a change made outside the settings editor must reach the draft too,
  // so that a later "保存设置" neither loses nor revives it.
  const DRAFT_CASES = [
    {
      name: 'a "once" alarm switched off after it went off',
      setUp: (records) => records.alarms.push({ time: '08:00', content: '带水壶', enabled: true, repeat: 'once' }),
      names: ['alarms'],
      edit: (records, draft) => switchOffOnceAlarm(records.alarms.at(-1), draft),
      inDraft: (draft) => draft.alarms.at(-1).enabled,
      expected: false,
    },
    {
      name: 'a routine reminder added from the today tab',
      names: ['alarms'],
      edit: (records, draft) => toggleRoutineAlarm(records, draft, 4),
      inDraft: (draft) => draft.alarms.at(-1),
      expected: { time: '10:00', content: '户外运动（跳绳/骑车/球类）', enabled: true, repeat: 'daily' },
    },
    {
      name: 'a book marked finished by hand',
      names: ['readingPlans'],
      edit: (records, draft) => markBookDone(records, draft, 'book2', '2026-08-10'),
      inDraft: (draft) => draft.readingPlans[1].finishDate,
      expected: '2026-08-10',
    },
    {
      name: 'a book finished through the log, the plans saved and announced with the log',
      names: ['reading'],
      edit: (records) => addLogEntry(records, { bookId: 'book1', date: '2026-08-09', amount: 200 }),
      inDraft: (draft) => [draft.readingPlans[0].total, draft.readingPlans[0].finishDate],
      expected: [-200, '2026-08-09'],
      announced: ['reading', 'readingPlans'],
    },
  ];
  for (const c of DRAFT_CASES) {
    it(`keeps the draft in step: ${c.name}`, () => {
      const { storage, events, stop } = start({});
      c.setUp?.(state);
      const draft = makeSettingsDraft();
      update(c.names, c.edit);
      stop();
      assert.deepEqual(c.inDraft(draft), c.expected);
      assert.deepEqual(c.inDraft(JSON.parse(JSON.stringify(getDraft()))), c.expected);
      const announced = c.announced ?? c.names;
      assert.deepEqual(events, [announced]);
      assert.deepEqual(storage.writes, announced.map((name) => KEYS[name]));
      // Store and draft agree again on what was changed: saving the settings
      // now would write back the same.
      for (const name of announced.filter((n) => n in draft)) assert.deepEqual(draft[name], state[name], name);
    });
  }

  it('"remake" makes the draft anew from the records and announces it', () => {
    const { events, stop } = start({});
    const old = makeSettingsDraft();
    old.tasks.push({ id: 'unsaved' });
    update(['tasks'], (records) => (records.tasks = []), { draft: 'remake' });
    stop();
    assert.deepEqual(getDraft().tasks, []);
    assert.deepEqual(events, [['tasks', 'draft']]);
  });

  it('a failed write is reported and the change stays in memory and on screen', () => {
    const failed = [];
    onSaveFailure((key) => failed.push(key));
    const { events, stop } = start({}, { failWrites: true });
    const { saved } = update(['milestoneDone'], (records) => (records.milestoneDone.x = true));
    stop();
    assert.equal(saved, false);
    assert.deepEqual(failed.slice(-1), [KEYS.milestoneDone]);
    assert.equal(state.milestoneDone.x, true);
    assert.deepEqual(events, [['milestoneDone']]);
  });

  it('"all": a failing write puts the earlier records back, leaves the state alone and announces nothing', () => {
    const storage = recording({ [KEYS.tasks]: '[]', [KEYS.taskCheck]: '{}' });
    storage.setItem = ((setItem) => (key, value) => {
      if (key === KEYS.taskCheck && value !== '{}') throw new Error('QuotaExceededError');
      setItem(key, value);
    })(storage.setItem);
    useStorage(storage);
    loadState();
    const events = [];
    const listener = (event) => events.push(event.detail.records);
    store.addEventListener('change', listener);
    const { saved } = update(['tasks', 'taskCheck'], (records) => {
      records.tasks = [{ id: 'x' }];
      records.taskCheck = { '2026-08-05': { x: true } };
    }, { all: true, draft: 'remake' });
    store.removeEventListener('change', listener);
    assert.equal(saved, false);
    assert.deepEqual(state.tasks, []);
    assert.deepEqual(state.taskCheck, {});
    assert.equal(storage.map.get(KEYS.tasks), '[]');
    assert.deepEqual(events, []);
  });

  it('on storage that will not be kept, an update writes but reports that it did not stick', () => {
    const { storage, stop } = start({});
    markStorageNotPersistent();
    const { saved } = update(['reading'], (records) => addLogEntry(records, { bookId: 'book1', date: '2026-08-05', amount: 3 }));
    stop();
    assert.equal(saved, false);
    assert.equal(JSON.parse(storage.map.get(KEYS.reading)).length, 1);
  });
});

describe('figures kept between draws', () => {
  it('are worked out again only when a record they read changed, or for other arguments', () => {
    useStorage(memoryStorage());
    loadState();
    const calls = [];
    const count = memoOnRecords(['taskCheck'], (day) => {
      calls.push(day);
      return Object.keys(state.taskCheck).length;
    });
    assert.equal(count('2026-08-05'), 0);
    assert.equal(count('2026-08-05'), 0);
    update(['reading'], (records) => records.reading.push({ bookId: 'b', date: '2026-08-05', amount: 1 }));
    assert.equal(count('2026-08-05'), 0, 'a record it does not read');
    assert.equal(calls.length, 1);
    // Changed in place: the same object, announced as changed.
    update(['taskCheck'], (records) => (records.taskCheck['2026-08-05'] = { hw: true }));
    assert.equal(count('2026-08-05'), 1);
    assert.equal(count('2026-08-06'), 1);
    loadState(); // replaced by an equal copy, without an announcement
    assert.equal(count('2026-08-06'), 1);
    assert.deepEqual(calls, ['2026-08-05', '2026-08-05', '2026-08-06', '2026-08-06']);
  });
});

describe('the desktop host\'s reminder switches', () => {
  const cases = [
    { name: 'nothing stored: on after closing, off at login', stored: {}, expect: { background: true, autostart: false } },
    {
      name: 'stored values are read',
      stored: { [SWITCH_KEYS.background]: 'false', [SWITCH_KEYS.autostart]: 'true' },
      expect: { background: false, autostart: true },
    },
    {
      name: 'anything but true or false gives the default',
      stored: { [SWITCH_KEYS.background]: '0', [SWITCH_KEYS.autostart]: '"true"' },
      expect: { background: true, autostart: false },
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      loadFrom(c.stored);
      assert.deepEqual(reminderSwitches(), c.expect);
    });
  }

  it('a flip is stored under its own key and announced; the same value again does nothing', () => {
    const storage = loadFrom({});
    const heard = [];
    const listener = (event) => heard.push(event.detail.records);
    store.addEventListener('change', listener);
    try {
      assert.equal(setReminderSwitch('autostart', true), true);
      assert.equal(setReminderSwitch('autostart', true), true);
      assert.equal(setReminderSwitch('background', false), true);
    } finally {
      store.removeEventListener('change', listener);
    }
    assert.deepEqual(heard, [['reminderSwitches'], ['reminderSwitches']]);
    assert.deepEqual(Object.fromEntries(storage.map), { [SWITCH_KEYS.autostart]: 'true', [SWITCH_KEYS.background]: 'false' });
    assert.deepEqual(reminderSwitches(), { background: false, autostart: true });
  });
});
