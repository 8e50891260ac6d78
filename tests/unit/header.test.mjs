// The header's pure rules: subtitle pieces, age in full years and the day count
// shown in the date badge.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { ageOn, subtitleParts, startDateOf, dayCount, DEFAULT_START_DATE } from '../../ui/src/rules/profile.js';

describe('age in full years', () => {
  const cases = [
    ['2016-09-01', '2026-08-31', 9],
    ['2016-09-01', '2026-09-01', 10],
    ['2016-09-15', '2026-09-14', 9],
    ['2016-09-15', '2026-09-16', 10],
    ['2016-02-29', '2026-02-28', 9],
    ['2016-02-29', '2026-03-01', 10],
    ['2016-12-31', '2017-01-01', 0],
    ['2030-01-01', '2026-08-05', -4],
  ];
  for (const [birthday, today, age] of cases) {
    it(`${birthday} seen on ${today} → ${age}`, () => assert.equal(ageOn(birthday, today), age));
  }
  it('no age from text that is not a date', () => {
    for (const value of ['abc', '', null, 20160901, '2016/09/01']) assert.equal(ageOn(value, '2026-08-05'), undefined);
  });
});

describe('profile subtitle pieces', () => {
  const today = '2026-08-31';
  const cases = [
    ['all fields', { name: '小雨', gender: '女', birthday: '2016-09-01', startDate: '2026-09-01', stage: '三年级' },
      ['小雨', '女', '9岁', '始于2026.09.01', '三年级']],
    ['empty birthday', { name: '小雨', gender: '女', birthday: '', startDate: '2026-09-01', stage: '三年级' },
      ['小雨', '女', '始于2026.09.01', '三年级']],
    ['name only', { name: '小雨' }, ['小雨']],
    ['start date dots', { name: 'a', startDate: '2026-08-01' }, ['a', '始于2026.08.01']],
    ['unreadable birthday gives no age', { name: 'a', birthday: 'soon' }, ['a']],
    ['numbers from a damaged import are shown as text', { name: 7, stage: 3 }, ['7', '3']],
    ['markup stays text (escaped later)', { name: '<b>x</b>' }, ['<b>x</b>']],
  ];
  for (const [name, profile, parts] of cases) {
    it(name, () => assert.deepEqual(subtitleParts(profile, today), parts));
  }
  it('no subtitle without a profile or a name', () => {
    for (const profile of [null, undefined, {}, { name: '' }, { name: null, gender: '女' }, [], 'x', 5]) {
      assert.equal(subtitleParts(profile, today), null, JSON.stringify(profile));
    }
  });
});

describe('day count', () => {
  it('counts from the start date as day 1; 0 and negative before it', () => {
    for (const [today, days] of [['2026-08-31', 0], ['2026-09-01', 1], ['2026-09-02', 2], ['2026-08-01', -30], ['2027-09-01', 366]]) {
      assert.equal(dayCount('2026-09-01', today), days, today);
    }
  });
  it('the start date comes from the profile, else 2026-08-01', () => {
    assert.equal(DEFAULT_START_DATE, '2026-08-01');
    for (const [profile, start] of [
      [{ startDate: '2026-09-01' }, '2026-09-01'],
      [{ startDate: '' }, '2026-08-01'],
      [{ name: 'x' }, '2026-08-01'],
      [null, '2026-08-01'],
      [{ startDate: 'garbage' }, '2026-08-01'],
      [{ startDate: 20260901 }, '2026-08-01'],
    ]) assert.equal(startDateOf(profile), start, JSON.stringify(profile));
  });
  it('the default start date is day 5 on 2026-08-05', () => {
    assert.equal(dayCount(DEFAULT_START_DATE, '2026-08-05'), 5);
  });
});
