// The pickers' rules: the option tables, where a picker opens, what the time
// pickers read from typing, and what the time-range picker reads and confirms.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  ICONS,
  DAY_TYPES,
  REPEATS,
  dayTypeOf,
  repeatOf,
  pickerPosition,
  readTypedTime,
  splitTimeRange,
  timeRangeResult,
} from '../../ui/src/rules/settings.js';

describe('option tables', () => {
  it('offers 40 distinct icons with the exact sequences of the special ones', () => {
    assert.equal(ICONS.length, 40);
    assert.equal(new Set(ICONS.map((o) => o.icon)).size, 40);
    const byLabel = Object.fromEntries(ICONS.map((o) => [o.label, o.icon]));
    assert.equal(byLabel['吃饭'], '\u{1F37D}\uFE0F');
    assert.equal(byLabel['写作'], '\u270F\uFE0F');
    assert.equal(byLabel['手工'], '\u2702\uFE0F');
    assert.equal(byLabel['爬山'], '\u26F0\uFE0F');
    assert.equal(byLabel['围棋'], '\u265F\uFE0F');
    assert.equal(byLabel['书法'], '\u{1F58C}\uFE0F');
    assert.equal(byLabel['亲子'], '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}');
    assert.deepEqual([ICONS[0].label, ICONS[19].label, ICONS[20].label, ICONS[39].label], ['起床', '跳舞', '锻炼', '视频']);
  });

  it('maps day types and repeats, unknown values standing for every day', () => {
    assert.deepEqual(DAY_TYPES.map((d) => d.icon + d.value), ['📅每天', '💼工作日', '🎉节假日']);
    assert.deepEqual(REPEATS.map((r) => r.value + ':' + r.label), ['daily:每天', 'weekday:工作日', 'weekend:周末', 'once:单次']);
    assert.equal(repeatOf('once').icon, '1\uFE0F\u20E3');
    for (const odd of [undefined, '', 'weekly', 3]) {
      assert.equal(dayTypeOf(odd).value, '每天');
      assert.equal(repeatOf(odd).value, 'daily');
    }
  });
});

describe('picker placement', () => {
  const size = { width: 280, height: 300 };
  const viewport = { width: 1024, height: 720 };
  const cases = [
    { name: 'below the anchor, 6 px from it', anchor: { left: 100, top: 100, bottom: 130 }, expected: { left: 100, top: 136 } },
    { name: 'kept 8 px inside the right edge', anchor: { left: 900, top: 100, bottom: 130 }, expected: { left: 736, top: 136 } },
    { name: 'kept 8 px inside the left edge', anchor: { left: -20, top: 100, bottom: 130 }, expected: { left: 8, top: 136 } },
    { name: 'above the anchor when there is no room below', anchor: { left: 100, top: 600, bottom: 630 }, expected: { left: 100, top: 294 } },
    { name: 'exactly fitting below stays below', anchor: { left: 100, top: 376, bottom: 406 }, expected: { left: 100, top: 412 } },
    { name: 'above may leave the top edge', anchor: { left: 100, top: 200, bottom: 430 }, expected: { left: 100, top: -106 } },
    { name: 'the alarm-time picker never leaves the top edge', anchor: { left: 100, top: 200, bottom: 430 }, clampTop: true, expected: { left: 100, top: 8 } },
  ];
  for (const c of cases) {
    it(c.name, () => {
      assert.deepEqual(pickerPosition(c.anchor, size, viewport, { clampTop: c.clampTop }), c.expected);
    });
  }
});

describe('time-range picker', () => {
  it('splits a routine time into valid 24-hour pieces', () => {
    const cases = [
      ['07:30-08:00', { start: '07:30', end: '08:00' }],
      ['21:00', { start: '21:00', end: '' }],
      ['', { start: '', end: '' }],
      ['7:30-24:00', { start: '', end: '' }],
      ['-09:00', { start: '', end: '09:00' }],
      ['08:00 - 09:00', { start: '08:00', end: '09:00' }],
      ['abc', { start: '', end: '' }],
      [undefined, { start: '', end: '' }],
      [830, { start: '', end: '' }],
    ];
    for (const [time, expected] of cases) assert.deepEqual(splitTimeRange(time), expected, String(time));
  });

  it('confirms a start alone, a range, or nothing, and refuses the rest', () => {
    const cases = [
      ['08:00', '09:00', { time: '08:00-09:00' }],
      ['21:00', '', { time: '21:00' }],
      ['', '', { time: '' }],
      ['08:00', '08:00', { error: '结束时间不能早于或等于开始时间' }],
      ['22:00', '06:00', { error: '结束时间不能早于或等于开始时间' }],
      ['', '09:00', { error: '请先选择开始时间' }],
    ];
    for (const [start, end, expected] of cases) assert.deepEqual(timeRangeResult(start, end), expected, `${start}-${end}`);
  });
});

describe('typed times', () => {
  it('reads four, three or colon-separated digits as HH:MM and nothing else', () => {
    const cases = [
      ['0730', '07:30'],
      ['730', '07:30'],
      ['7:30', '07:30'],
      ['07:30', '07:30'],
      [' 2359 ', '23:59'],
      ['000', '00:00'],
      ['０７３０', '07:30'],
      ['7：30', '07:30'],
      ['', ''],
      ['   ', ''],
      ['2400', null],
      ['0760', null],
      ['7:3', null],
      ['7', null],
      ['07', null],
      ['07300', null],
      ['7.30', null],
      ['07:30-08:00', null],
      ['abc', null],
    ];
    for (const [typed, expected] of cases) assert.equal(readTypedTime(typed), expected, JSON.stringify(typed));
  });
});
