import { describe, it, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  KEYS, state, useStorage, loadState, loadRecord, recordExists, saveRecord, persist, markStorageNotPersistent,
  normalizeAlarms, makeSettingsDraft, getDraft, onSaveFailure, syncPlanFinishToDraft,
} from '../../ui/src/store.js';
import { sampleList } from '../../ui/src/sample-data.js';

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

  it('a dropped reading entry stays in storage until the log is saved again', () => {
    const text = '[{"date":"2026-08-02","amount":3}]';
    const storage = loadFrom({ [KEYS.reading]: text });
    assert.equal(storage.map.get(KEYS.reading), text);
    persist('reading');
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
    state.tasks.push({ id: 't1', name: '新任务', target: '', emoji: '✅' });
    assert.equal(persist('tasks'), false);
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
    const plan = state.readingPlans[0];
    plan.total = -200;
    plan.finishDate = '2026-08-09';
    syncPlanFinishToDraft(plan);
    assert.deepEqual(
      { total: getDraft().readingPlans[0].total, finishDate: getDraft().readingPlans[0].finishDate },
      { total: -200, finishDate: '2026-08-09' },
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
