// The reading log's rules: list order and delete by row, what a row shows, the
// CSV text and file name, and the checks of the entry form.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  listOrder,
  sortedLog,
  storedIndexOfRow,
  describeEntry,
  indexPlans,
  monthDay,
  readingCsv,
  readingCsvName,
  parseAmount,
  entryProblem,
  readHintText,
} from '../../ui/src/rules/reading-log.js';

const PLANS = [
  { id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: 200, startDate: '2026-08-01' },
  { id: 'book2', name: '西游记少儿版', mode: 'chapters', daily: 2, total: -40, startDate: '2026-08-01', finishDate: '2026-08-04' },
];
const entry = (bookId, date, amount) => ({ bookId, date, amount });

describe('list order and delete by row', () => {
  it('sorts by date text, latest first, keeping the added order within a date', () => {
    const log = [
      entry('book1', '2026-08-01', 1),
      entry('book1', '2026-08-03', 2),
      entry('book2', '2026-08-01', 3),
      entry('book1', '2026-08-03', 4),
    ];
    assert.deepEqual(listOrder(log), [1, 3, 0, 2]);
    assert.deepEqual(sortedLog(log).map((e) => e.amount), [2, 4, 1, 3]);
    assert.deepEqual(log.map((e) => e.amount), [1, 2, 3, 4], 'the stored list keeps its order');
  });

  it('agrees with a stable sort by date on a mixed log', () => {
    let seed = 3;
    const random = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
    const dates = ['2026-08-01', '2026-08-10', '2026-07-31', '2026-08-09', '', '2025-12-31'];
    const log = Array.from({ length: 500 }, (_, i) => entry('book1', dates[Math.floor(random() * dates.length)], i));
    const reference = log
      .map((e, index) => ({ index, date: e.date }))
      .sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : a.index - b.index))
      .map((item) => item.index);
    assert.deepEqual(listOrder(log), reference);
  });

  it('the second of two identical rows is the later-added entry', () => {
    const log = [entry('book1', '2026-08-02', 15), entry('book2', '2026-08-05', 1), entry('book1', '2026-08-02', 15)];
    assert.equal(storedIndexOfRow(log, 1), 0);
    assert.equal(storedIndexOfRow(log, 2), 2);
  });

  it('finds no entry for a row outside the list', () => {
    const log = [entry('book1', '2026-08-02', 15)];
    for (const row of [-1, 1, 0.5, NaN]) assert.equal(storedIndexOfRow(log, row), -1, String(row));
  });

  it('keeps damaged rows in the list (sorted as undated, last)', () => {
    const log = [null, entry('book1', '2026-08-02', 1), 5];
    assert.deepEqual(listOrder(log), [1, 0, 2]);
  });
});

describe('what a row shows', () => {
  const index = indexPlans(PLANS);
  const cases = [
    [entry('book1', '2026-08-03', 15), { date: '2026-08-03', name: '父与子', unit: '页', amount: 15 }],
    [entry('book2', '2026-08-04', 2), { date: '2026-08-04', name: '西游记少儿版', unit: '章回', amount: 2 }],
    [entry('book9', '2026-08-04', 3), { date: '2026-08-04', name: '未知书(book9)', unit: '', amount: 3 }],
    [{ bookId: 'book1' }, { date: '', name: '父与子', unit: '页', amount: 0 }],
    [null, { date: '', name: '未知书()', unit: '', amount: 0 }],
  ];
  for (const [row, want] of cases) {
    it(`${JSON.stringify(row)} → ${want.name} +${want.amount}${want.unit}`, () => assert.deepEqual(describeEntry(row, index), want));
  }

  it('takes the first plan when two share an id', () => {
    const twin = indexPlans([{ id: 'b', name: 'first' }, { id: 'b', name: 'second' }]);
    assert.equal(describeEntry(entry('b', '', 1), twin).name, 'first');
  });

  for (const [key, shown] of [
    ['2026-08-03', '08-03'],
    ['', ''],
    ['08-03', '08-03'],
  ]) {
    it(`date ${JSON.stringify(key)} shows as ${JSON.stringify(shown)}`, () => assert.equal(monthDay(key), shown));
  }
});

describe('CSV export', () => {
  it('writes the one-entry example exactly', () => {
    assert.equal(
      readingCsv([entry('book1', '2026-08-01', 15)], PLANS),
      '"日期","书名","计量","当日进度"\n"2026-08-01","父与子","页","15"',
    );
  });

  it('lists rows in list order, unknown books without unit, quotes doubled', () => {
    const plans = [{ id: 'q', name: '他说"你好"', mode: 'time' }];
    const log = [entry('q', '2026-08-01', 30), entry('gone', '2026-08-02', 5), { bookId: 'q' }];
    assert.equal(
      readingCsv(log, plans),
      [
        '"日期","书名","计量","当日进度"',
        '"2026-08-02","未知书(gone)","","5"',
        '"2026-08-01","他说""你好""","分钟","30"',
        '"","他说""你好""","分钟","0"',
      ].join('\n'),
    );
  });

  for (const [instant, name] of [
    ['2026-08-04T23:00:00Z', '阅读记录_20260804.csv'],
    ['2026-08-05T00:00:00Z', '阅读记录_20260805.csv'],
    ['2026-12-31T23:59:59Z', '阅读记录_20261231.csv'],
  ]) {
    it(`names the file by the UTC date: ${instant}`, () => assert.equal(readingCsvName(new Date(instant)), name));
  }
});

describe('entry form', () => {
  for (const [text, amount] of [
    ['15', 15],
    ['', 0],
    ['abc', 0],
    ['3.7', 3],
    ['-2', -2],
    ['08', 8],
  ]) {
    it(`amount ${JSON.stringify(text)} reads as ${amount}`, () => assert.equal(parseAmount(text), amount));
  }

  for (const [bookId, amount, message] of [
    ['', '15', '请先在设置页添加阅读计划，并选择书名'],
    ['', '', '请先在设置页添加阅读计划，并选择书名'],
    ['book1', '', '请填写今天的进度'],
    ['book1', '0', '请填写今天的进度'],
    ['book1', '1', ''],
  ]) {
    it(`book ${JSON.stringify(bookId)}, amount ${JSON.stringify(amount)} → ${message || 'accepted'}`, () =>
      assert.equal(entryProblem(bookId, amount), message));
  }

  it('hints the unit and targets of the chosen book', () => {
    assert.equal(readHintText(PLANS[0]), '计量单位：页 · 每日目标 15页 · 总目标 200页');
    assert.equal(readHintText({ mode: 'time' }), '计量单位：分钟 · 每日目标 -分钟 · 总目标 -分钟');
  });
});
