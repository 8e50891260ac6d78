import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  orderedMilestones,
  weekMilestones,
  flipMilestone,
  isAchieved,
  statusIcon,
  monthDay,
  milestoneKey,
} from '../../ui/src/rules/milestones.js';

// Wednesday 2026-08-05: the week runs 08-03 to 08-09.
const TODAY = '2026-08-05';
const LIST = [
  { date: '2026-08-12', name: '下周三' },
  { date: '2026-08-05', name: '今天' },
  { date: '2026-07-10', name: '上个月' },
  { date: '2026-08-07', name: '本周五' },
  { date: '', name: '没日期' },
  { date: '2026-08-05', name: '今天二' },
];

const names = (rows) => rows.map((m) => m.name);
const icons = (rows) => rows.map((m) => statusIcon(m.achieved, m.due) + m.name);

describe('order of the milestone lists', () => {
  it('not achieved first, each group by date, a cleared date first, equal dates in list order', () => {
    const done = { '2026-08-05||今天': true, '2026-07-10||上个月': true, '||没日期': false };
    assert.deepEqual(names(orderedMilestones(LIST, done, TODAY)), ['没日期', '今天二', '本周五', '下周三', '上个月', '今天']);
  });

  it('a cleared date sorts first among the achieved ones too', () => {
    const done = { '||没日期': true, '2026-07-10||上个月': true };
    assert.deepEqual(names(orderedMilestones(LIST, done, TODAY)).slice(-2), ['没日期', '上个月']);
  });

  it('damaged rows are left out and missing fields read as empty text', () => {
    const rows = orderedMilestones([null, 3, ['x'], { name: '只有名字' }, { date: '2026-08-01' }], {}, TODAY);
    assert.deepEqual(rows.map((m) => m.key), ['||只有名字', '2026-08-01||']);
    assert.deepEqual(orderedMilestones('not a list', null, TODAY), []);
  });
});

describe('the today card: up to this Sunday, with status icons', () => {
  const cases = [
    {
      name: 'midweek: next week is left out, overdue and cleared dates stay',
      today: TODAY,
      done: {},
      want: ['⏳ 没日期', '⏳ 上个月', '⏳ 今天', '⏳ 今天二', '🔜 本周五'],
    },
    {
      name: 'achieved ones show ✅ and move below, also when not yet due',
      today: TODAY,
      done: { '2026-08-05||今天': true, '2026-08-07||本周五': true },
      want: ['⏳ 没日期', '⏳ 上个月', '⏳ 今天二', '✅ 今天', '✅ 本周五'],
    },
    {
      name: 'on a Sunday the card holds everything up to that Sunday',
      today: '2026-08-09',
      done: {},
      want: ['⏳ 没日期', '⏳ 上个月', '⏳ 今天', '⏳ 今天二', '⏳ 本周五'],
    },
    {
      name: 'from the Monday of its week the next-Wednesday milestone appears, achieved',
      today: '2026-08-10',
      done: { '2026-08-12||下周三': true },
      want: ['⏳ 没日期', '⏳ 上个月', '⏳ 今天', '⏳ 今天二', '⏳ 本周五', '✅ 下周三'],
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      assert.deepEqual(icons(weekMilestones(LIST, c.done, c.today)), c.want);
    });
  }

  it('due is today or earlier (text comparison); a later date this week is not due', () => {
    const rows = weekMilestones(LIST, {}, TODAY);
    assert.deepEqual(rows.map((m) => [m.name, m.due]), [
      ['没日期', true],
      ['上个月', true],
      ['今天', true],
      ['今天二', true],
      ['本周五', false],
    ]);
  });

  it('no milestones at all gives an empty card', () => {
    assert.deepEqual(weekMilestones([], {}, TODAY), []);
  });
});

describe('achieved states and the toggle', () => {
  it('a bare-date entry is never read as achieved', () => {
    const done = { '2026-08-15': true };
    assert.equal(isAchieved(done, milestoneKey({ date: '2026-08-15', name: '暑假作业完成50%' })), false);
    assert.deepEqual(icons(weekMilestones([{ date: '2026-08-15', name: 'x' }], done, '2026-08-15')), ['⏳ x']);
  });

  it('the first toggle of a date deletes its bare-date entry and stores true; other entries stay', () => {
    const done = { '2026-08-15': true, '2026-08-25': true, '2026-08-15||别的': false };
    flipMilestone(done, '2026-08-15||暑假作业完成50%');
    assert.deepEqual(done, { '2026-08-25': true, '2026-08-15||别的': false, '2026-08-15||暑假作业完成50%': true });
  });

  it('toggles alternate between true and false and never remove the key', () => {
    const done = {};
    const key = '2026-08-05||今天';
    const seen = [];
    for (let i = 0; i < 3; i++) seen.push(flipMilestone(done, key)[key]);
    assert.deepEqual(seen, [true, false, true]);
  });

  it('a cleared date has no date part, so nothing else is deleted', () => {
    const done = { '': true };
    flipMilestone(done, '||没日期');
    assert.deepEqual(done, { '': true, '||没日期': true });
  });

  it('the date part ends at the first "||", even when the name holds more', () => {
    const done = { '2026-08-15': true, '2026-08-15||a': true };
    flipMilestone(done, '2026-08-15||a||b');
    assert.deepEqual(done, { '2026-08-15||a': true, '2026-08-15||a||b': true });
  });

  it('renaming a milestone shows it as not achieved again', () => {
    const done = flipMilestone({}, '2026-08-05||今天');
    assert.equal(isAchieved(done, milestoneKey({ date: '2026-08-05', name: '今天改名' })), false);
  });
});

describe('monthDay', () => {
  const cases = [
    ['2026-08-15', '08-15'],
    ['', ''],
    ['明天', '明天'],
  ];
  for (const [date, want] of cases) it(`${JSON.stringify(date)} → ${JSON.stringify(want)}`, () => assert.equal(monthDay(date), want));
});
