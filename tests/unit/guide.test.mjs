import { describe, it, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { needsWelcomeGuide, guideProfile } from '../../ui/src/rules/guide.js';
import { loadGuideData } from '../../ui/src/views/guide.js';
import { tourEntry, TOUR_STEPS } from '../../ui/src/views/tour.js';
import { state, useStorage, loadState, KEYS, getDraft, ensureDraft } from '../../ui/src/store/store.js';
import { sampleList } from '../../ui/src/store/sample-data.js';
import { getTexts } from '../../ui/src/lib/texts.js';

/** A storage object that remembers the order of its writes. */
function recordingStorage(initial = {}) {
  const data = new Map(Object.entries(initial));
  const writes = [];
  return {
    writes,
    data,
    getItem: (key) => (data.has(key) ? data.get(key) : null),
    setItem: (key, value) => {
      writes.push(key);
      data.set(key, String(value));
    },
    removeItem: (key) => data.delete(key),
  };
}

describe('when the welcome guide opens at start-up', () => {
  const cases = [
    ['no profile stored', null, true],
    ['a profile that is a number', 5, true],
    ['a profile that is a list', [{ name: '小雨' }], true],
    ['an empty profile (a skipped guide)', {}, true],
    ['an empty name', { name: '', gender: '女' }, true],
    ['a name that is not text', { name: 7 }, true],
    ['a name of blanks, as the profile card stores it', { name: '  ' }, false],
    ['a name', { name: '小雨' }, false],
  ];
  for (const [label, profile, expected] of cases) {
    it(`${label} → ${expected ? 'opens' : 'stays closed'}`, () => {
      assert.equal(needsWelcomeGuide(profile), expected);
    });
  }
});

describe('the profile the guide stores', () => {
  it('trims name and stage, keeps dates as given and every other field', () => {
    const base = { name: '旧名', gender: '女', hobby: '画画' };
    const result = guideProfile(base, { name: '  小雨 ', birthday: '2016-09-01', stage: ' 三年级 ', startDate: '' });
    assert.deepEqual(result, {
      name: '小雨',
      gender: '女',
      hobby: '画画',
      birthday: '2016-09-01',
      stage: '三年级',
      startDate: '',
    });
  });

  it('starts from an empty profile when the base is damaged', () => {
    assert.deepEqual(guideProfile('x', { name: '小雨' }), { name: '小雨', birthday: '', stage: '', startDate: '' });
  });
});

describe('loading the guide data set', () => {
  const untouched = {
    [KEYS.taskCheck]: JSON.stringify({ '2026-08-04': { hw: true } }),
    [KEYS.reading]: JSON.stringify([{ date: '2026-08-04', bookId: 'book1', amount: 10 }]),
    [KEYS.milestoneDone]: JSON.stringify({ '2026-08-15||暑假作业完成50%': '2026-08-04' }),
    undefined: '"cool"',
  };
  const listKeys = [KEYS.schedule, KEYS.tasks, KEYS.alarms, KEYS.shortTermMilestones, KEYS.readingPlans];
  let storage;

  beforeEach(() => {
    storage = recordingStorage({ ...untouched, [KEYS.schedule]: JSON.stringify([{ time: '06:00', content: '我的' }]) });
    useStorage(storage);
    loadState();
  });

  for (const [kind, expected] of [
    ['blank', () => []],
    ['sample', (name) => sampleList(name)],
    ['something else', (name) => sampleList(name)],
  ]) {
    it(`"${kind}" saves the five lists in order and nothing else`, () => {
      loadGuideData(kind);
      assert.deepEqual(storage.writes, listKeys);
      for (const name of ['schedule', 'tasks', 'alarms', 'shortTermMilestones', 'readingPlans']) {
        assert.deepEqual(JSON.parse(storage.data.get(KEYS[name])), expected(name), name);
        assert.deepEqual(state[name], expected(name), name);
      }
      for (const [key, text] of Object.entries(untouched)) assert.equal(storage.data.get(key), text, key);
    });
  }

  it('stores milestones with their date and name only', () => {
    loadGuideData('sample');
    for (const milestone of JSON.parse(storage.data.get(KEYS.shortTermMilestones))) {
      assert.deepEqual(Object.keys(milestone), ['date', 'name']);
    }
  });

  it('replaces an open settings draft by the loaded data, dropping its edits', () => {
    ensureDraft().schedule.push({ time: '20:00', content: '没保存的改动' });
    loadGuideData('blank');
    assert.deepEqual(getDraft().schedule, []);
    // The draft holds copies: changing it leaves the state alone.
    getDraft().tasks.push({ id: 'x' });
    assert.deepEqual(state.tasks, []);
  });
});

describe('tour texts', () => {
  it('has one step per tour entry of the text set, each with a title and a text', () => {
    const texts = getTexts();
    assert.equal(TOUR_STEPS.length, texts.tour.length);
    assert.deepEqual(tourEntry(texts, 0), {
      title: '个人档案',
      text: '个人信息在这里维护，同步出现在标题栏。有了名字引导页将不再自动弹出。',
    });
  });

  it('gives empty texts for a missing or damaged entry', () => {
    for (const texts of [null, {}, { tour: 'x' }, { tour: [null] }, { tour: [{ title: 5 }] }]) {
      const entry = tourEntry(texts, 0);
      assert.equal(typeof entry.title, 'string');
      assert.equal(entry.text, '');
    }
  });
});
