// Progress of reading plans worked out from the log: unit words, sums, per
// cents, finish state, dates and days, and completion through the log.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { unitWord, tallyLog, bookProgress, autoCompletion, targetsLine } from '../../ui/src/rules/reading.js';

const SAMPLE_PLAN = { id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: 200, startDate: '2026-08-01' };
const entry = (bookId, date, amount) => ({ bookId, date, amount });

function progressOf(plan, entries) {
  return bookProgress(plan, tallyLog(entries).get(plan.id));
}

describe('unit words', () => {
  for (const [mode, word] of [
    ['pages', '页'],
    ['chapters', '章回'],
    ['time', '分钟'],
    ['minutes', '页'],
    [undefined, '页'],
    ['toString', '页'],
  ]) {
    it(`${String(mode)} → ${word}`, () => assert.equal(unitWord(mode), word));
  }
});

describe('log tally', () => {
  it('sums every entry of a book, same-day entries included, in one map', () => {
    const tallies = tallyLog([
      entry('book1', '2026-08-03', 15),
      entry('book2', '2026-08-02', 2),
      entry('book1', '2026-08-01', 15),
      entry('book1', '2026-08-03', 15),
    ]);
    assert.deepEqual(tallies.get('book1'), { read: 45, earliest: '2026-08-01', latest: '2026-08-03' });
    assert.deepEqual(tallies.get('book2'), { read: 2, earliest: '2026-08-02', latest: '2026-08-02' });
  });

  it('counts damaged amounts as 0 and skips rows that are not entries', () => {
    const tallies = tallyLog([null, 7, ['book1'], entry('book1', '', 'x'), entry('book1', 42, '5'), entry('book1', '2026-08-02', null)]);
    assert.deepEqual(tallies.get('book1'), { read: 5, earliest: '2026-08-02', latest: '2026-08-02' });
  });

  it('gives an empty map for a log that is not a list', () => {
    assert.equal(tallyLog({ bookId: 'book1' }).size, 0);
  });
});

describe('book progress', () => {
  const cases = [
    {
      name: '15+15+15 of 200 pages',
      plan: SAMPLE_PLAN,
      entries: [entry('book1', '2026-08-01', 15), entry('book1', '2026-08-02', 15), entry('book1', '2026-08-03', 15)],
      want: { read: 45, target: 200, percent: 23, finished: false, start: '2026-08-01', finish: '', days: 0, unit: '页' },
    },
    {
      name: '199 of 200 rounds to 100% but is not finished',
      plan: SAMPLE_PLAN,
      entries: [entry('book1', '2026-08-05', 199)],
      want: { percent: 100, finished: false },
    },
    {
      name: 'read beyond the total caps the per cent at 100',
      plan: { ...SAMPLE_PLAN, total: 100 },
      entries: [entry('book1', '2026-08-05', 150)],
      want: { percent: 100, finished: true },
    },
    {
      name: 'an exact half rounds up (29 of 200 is 14.5%)',
      plan: SAMPLE_PLAN,
      entries: [entry('book1', '2026-08-05', 29)],
      want: { percent: 15 },
    },
    {
      name: 'no total: target 0, per cent 0, never finished through the log',
      plan: { id: 'b', mode: 'time' },
      entries: [entry('b', '2026-08-05', 500)],
      want: { read: 500, target: 0, percent: 0, finished: false, unit: '分钟' },
    },
    {
      name: 'a negative total is finished and its magnitude is the target',
      plan: { ...SAMPLE_PLAN, total: -200, finishDate: '2026-08-10' },
      entries: [],
      want: { read: 0, target: 200, percent: 0, finished: true, days: 10 },
    },
    {
      name: 'a negative total without a finish date is finished with 0 days',
      plan: { ...SAMPLE_PLAN, total: -200 },
      entries: [],
      want: { finished: true, finish: '', days: 0 },
    },
    {
      name: 'start and finish on the same day take 1 day',
      plan: { ...SAMPLE_PLAN, finishDate: '2026-08-01' },
      entries: [],
      want: { finished: true, start: '2026-08-01', finish: '2026-08-01', days: 1 },
    },
    {
      name: 'a finish before the start still takes 1 day',
      plan: { ...SAMPLE_PLAN, finishDate: '2026-07-20' },
      entries: [],
      want: { days: 1 },
    },
    {
      name: 'without a start date the earliest log date is the start',
      plan: { ...SAMPLE_PLAN, startDate: '', finishDate: '2026-08-09' },
      entries: [entry('book1', '2026-08-07', 1), entry('book1', '2026-08-03', 1), entry('book2', '2026-07-01', 1)],
      want: { start: '2026-08-03', days: 7 },
    },
    {
      name: 'a finished book without any start shows no days',
      plan: { ...SAMPLE_PLAN, startDate: '', finishDate: '2026-08-09' },
      entries: [],
      want: { start: '', days: 0 },
    },
    {
      name: 'an unknown mode is measured in 页',
      plan: { ...SAMPLE_PLAN, mode: 'words' },
      entries: [],
      want: { unit: '页' },
    },
    {
      name: 'a damaged total counts as no target',
      plan: { ...SAMPLE_PLAN, total: { n: 1 } },
      entries: [entry('book1', '2026-08-05', 10)],
      want: { target: 0, percent: 0, finished: false },
    },
  ];
  for (const { name, plan, entries, want } of cases) {
    it(name, () => {
      const got = progressOf(plan, entries);
      for (const [field, value] of Object.entries(want)) assert.equal(got[field], value, field);
    });
  }

  it('days follow the local calendar across a daylight-saving change', () => {
    const saved = process.env.TZ;
    // Only zones with DST show the difference; the rounding keeps 31 days.
    process.env.TZ = 'Europe/Berlin';
    try {
      const got = bookProgress({ total: 1, startDate: '2026-03-01', finishDate: '2026-03-31' });
      assert.equal(got.days, 31);
    } finally {
      process.env.TZ = saved;
    }
  });

  it('never throws on a plan that is not an object', () => {
    for (const plan of [null, 3, 'book1', ['book1']]) assert.equal(bookProgress(plan).finished, false);
  });
});

describe('completion through the log', () => {
  it('the entry that reaches the total negates it and takes the latest log date', () => {
    const entries = [entry('book1', '2026-08-09', 100), entry('book1', '2026-08-02', 100)];
    assert.deepEqual(autoCompletion(SAMPLE_PLAN, tallyLog(entries).get('book1')), { total: -200, finishDate: '2026-08-09' });
  });

  it('leaves a book below its total, a book finished by hand and a book without target alone', () => {
    const tally = tallyLog([entry('book1', '2026-08-02', 200)]).get('book1');
    assert.equal(autoCompletion({ ...SAMPLE_PLAN, total: 201 }, tally), null);
    assert.equal(autoCompletion({ ...SAMPLE_PLAN, finishDate: '2026-08-01' }, tally), null);
    assert.equal(autoCompletion({ ...SAMPLE_PLAN, total: 0 }, tally), null);
    assert.equal(autoCompletion({ ...SAMPLE_PLAN, total: -200 }, tally), null);
  });

  it('gives an empty finish date when no entry of the book has a date', () => {
    const tally = tallyLog([entry('book1', '', 200)]).get('book1');
    assert.deepEqual(autoCompletion(SAMPLE_PLAN, tally), { total: -200, finishDate: '' });
  });
});

describe('targets line', () => {
  for (const [plan, unit, text] of [
    [SAMPLE_PLAN, '页', '每日目标 15页 · 总目标 200页'],
    [{ daily: 0 }, '章回', '每日目标 -章回 · 总目标 -章回'],
    [{ daily: 'abc', total: 30 }, '分钟', '每日目标 -分钟 · 总目标 30分钟'],
  ]) {
    it(text, () => assert.equal(targetsLine(plan, unit), text));
  }
});
