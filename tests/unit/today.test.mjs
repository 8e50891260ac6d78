// The routine rows' reminder button: start time, repeat from the day type, the
// added rule, and the add/remove toggle on the saved alarms and the draft.
import { describe, it, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { routineStartTime, repeatForDayType, findRowAlarm, rowAlarmTest } from '../../ui/src/rules/alarms.js';
import { toggleRowAlarm, rowColor } from '../../ui/src/views/today.js';
import { state, useStorage, KEYS, makeSettingsDraft, getDraft } from '../../ui/src/store/store.js';
import { sampleList } from '../../ui/src/store/sample-data.js';

function memoryStorage() {
  const map = new Map();
  return {
    map,
    getItem: (key) => (map.has(key) ? map.get(key) : null),
    setItem: (key, value) => map.set(key, String(value)),
    removeItem: (key) => map.delete(key),
  };
}

describe('routine row rules', () => {
  const starts = [
    ['07:30-08:00', '07:30'],
    ['21:00', '21:00'],
    [' 09:00 - 10:00', '09:00'],
    ['', ''],
    [undefined, ''],
    [930, '930'],
    [{}, ''],
  ];
  for (const [time, expected] of starts) {
    it(`start time of ${JSON.stringify(time)} is "${expected}"`, () => assert.equal(routineStartTime({ time }), expected));
  }

  it('start time of a row that is not an object is empty', () => {
    for (const row of [null, 5, ['07:30']]) assert.equal(routineStartTime(row), '');
  });

  it('day types map onto repeat values, anything else daily', () => {
    const cases = [['每天', 'daily'], ['工作日', 'weekday'], ['节假日', 'weekend'], [undefined, 'daily'], ['', 'daily'], ['周末', 'daily'], [3, 'daily']];
    for (const [day, repeat] of cases) assert.equal(repeatForDayType(day), repeat, String(day));
  });

  it('with the sample data exactly the 07:30, 19:30 and 21:00 rows count as added', () => {
    const alarms = sampleList('alarms');
    const added = sampleList('schedule').filter((row) => findRowAlarm(alarms, row) >= 0).map((row) => row.time);
    assert.deepEqual(added, ['07:30-08:00', '19:30-20:30', '21:00']);
  });

  it('the first alarm sharing the start time or the content is the one found; switch and repeat play no part', () => {
    const alarms = [
      { time: '06:00', content: '别的', enabled: true, repeat: 'daily' },
      { time: '06:30', content: '跳绳', enabled: false, repeat: 'weekend' },
      { time: '10:00', content: '其他', enabled: true, repeat: 'daily' },
    ];
    assert.equal(findRowAlarm(alarms, { time: '10:00-11:00', content: '跳绳' }), 1);
    assert.equal(findRowAlarm(alarms, { time: '10:00-11:00', content: '踢球' }), 2);
    assert.equal(findRowAlarm(alarms, { time: '11:00', content: '踢球' }), -1);
    assert.equal(findRowAlarm([null, 3, ...alarms], { time: '06:00' }), 2);
  });

  it('the one-pass alarm test answers as findRowAlarm for every row, damaged rows and alarms included', () => {
    const alarms = [
      { time: '06:00', content: '别的' },
      null,
      7,
      ['09:00'],
      { time: 930, content: ['跳绳'] },
      { time: '', content: '' },
      { content: '午睡' },
    ];
    const rows = [
      { time: '06:00-07:00', content: 'x' },
      { time: '10:00', content: '别的' },
      { time: '930-1000', content: 'y' },
      { time: '09:00', content: '跳绳' },
      { time: '', content: 'z' },
      { time: '11:00', content: '' },
      { time: '12:00', content: '午睡' },
      { time: '13:00', content: '午' },
      null,
      5,
      {},
    ];
    for (const list of [alarms, [], null, 'x']) {
      const hasAlarm = rowAlarmTest(list);
      for (const row of rows) {
        assert.equal(hasAlarm(row), findRowAlarm(list, row) >= 0, `${JSON.stringify(row)} in ${JSON.stringify(list)}`);
      }
    }
  });

  it('unknown or empty categories fall back to grey', () => {
    for (const type of ['', '玩', undefined, 5]) assert.equal(rowColor(type), '#94a3b8');
  });
});

describe('toggleRowAlarm', () => {
  let storage;
  beforeEach(() => {
    storage = memoryStorage();
    useStorage(storage);
    state.schedule = [
      { time: '10:00-11:00', content: '户外运动（跳绳/骑车/球类）', emoji: '💪', type: '运动' },
      { time: '09:00', content: '练琴', day: '工作日' },
      { time: '', content: '新行' },
      null,
      { time: '14:00-15:00', content: '练琴', day: '节假日' },
    ];
    state.alarms = [{ time: '07:30', content: '起床晨读', enabled: true, repeat: 'daily' }];
  });

  it('adds {time, content, enabled, repeat} and stores the list compactly, then removes it', () => {
    assert.equal(toggleRowAlarm(0), 'added');
    const added = { time: '10:00', content: '户外运动（跳绳/骑车/球类）', enabled: true, repeat: 'daily' };
    assert.deepEqual(state.alarms.at(-1), added);
    assert.equal(storage.map.get(KEYS.alarms), JSON.stringify(state.alarms));
    assert.ok(!storage.map.get(KEYS.alarms).includes('\n'));

    assert.equal(toggleRowAlarm(0), 'removed');
    assert.deepEqual(state.alarms, [{ time: '07:30', content: '起床晨读', enabled: true, repeat: 'daily' }]);
    assert.equal(storage.map.get(KEYS.alarms), JSON.stringify(state.alarms));
  });

  it('the repeat follows the day type of the row', () => {
    toggleRowAlarm(1);
    assert.equal(state.alarms.at(-1).repeat, 'weekday');
  });

  it('two rows with the same content share one alarm: adding from one, removing from the other', () => {
    assert.equal(toggleRowAlarm(4), 'added');
    assert.equal(state.alarms.at(-1).repeat, 'weekend');
    assert.ok(findRowAlarm(state.alarms, state.schedule[1]) >= 0);
    assert.equal(toggleRowAlarm(1), 'removed');
    assert.equal(state.alarms.length, 1);
  });

  it('an empty time, a missing row or a bad index changes nothing and stores nothing', () => {
    for (const idx of [2, 3, 99, -1, NaN, 1.5]) assert.equal(toggleRowAlarm(idx), null, String(idx));
    assert.equal(state.alarms.length, 1);
    assert.equal(storage.map.size, 0);
  });

  it('without a draft only the saved list changes', () => {
    assert.equal(getDraft(), null);
    toggleRowAlarm(0);
    assert.equal(getDraft(), null);
  });

  it('with a draft, adding and removing reach the draft too, as separate copies', () => {
    const draft = makeSettingsDraft();
    draft.alarms.push({ time: '12:00', content: '只在草稿', enabled: true, repeat: 'daily' });
    toggleRowAlarm(0);
    assert.deepEqual(draft.alarms.at(-1), state.alarms.at(-1));
    assert.notEqual(draft.alarms.at(-1), state.alarms.at(-1));
    toggleRowAlarm(0);
    assert.deepEqual(
      draft.alarms.map((a) => a.content),
      ['起床晨读', '只在草稿'],
    );
  });

  it('removing takes the first matching alarm out of the draft even where the draft order differs', () => {
    state.alarms.push({ time: '10:00', content: '旧的', enabled: false, repeat: 'once' });
    const draft = makeSettingsDraft();
    draft.alarms.reverse();
    assert.equal(toggleRowAlarm(0), 'removed');
    assert.deepEqual(draft.alarms, [{ time: '07:30', content: '起床晨读', enabled: true, repeat: 'daily' }]);
  });
});
