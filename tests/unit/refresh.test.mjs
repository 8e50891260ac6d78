// The refresh table: a change redraws exactly the header views and the
// visible tab's views that read what changed, once per action. The views are
// stubs that record their draws; no browser.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { SECTIONS, createRefresh } from '../../ui/src/app/refresh.js';

// What reads what, written out by hand: the header first, then per tab.
const READERS = {
  schedule: ['categoryBadges', 'todayRoutine'],
  tasks: ['todayTasks', 'checkIn', 'todayCount', 'holidayCalendar', 'holidayFigures', 'weekProgress'],
  alarms: ['todayRoutine', 'todayReminders'],
  taskCheck: ['checkIn', 'todayCount', 'holidayCalendar', 'holidayFigures', 'weekProgress'],
  reading: ['reading', 'readingLog', 'holidayReading'],
  milestoneDone: ['weekMilestones', 'milestoneChecklist', 'holidayCalendar', 'holidayFigures'],
  shortTermMilestones: ['weekMilestones', 'milestoneChecklist', 'holidayCalendar', 'holidayFigures'],
  readingPlans: ['reading', 'readingLog', 'holidayReading'],
  profile: ['subtitle', 'dateBadge', 'holidayCalendar', 'holidayFigures', 'holidayReading'],
  draft: ['subtitle', 'categoryBadges', 'settings'],
  theme: ['themeButtons', 'theme'],
  day: [
    'subtitle', 'dateBadge', 'todayRoutine', 'weekMilestones', 'todayReminders', 'checkIn', 'todayCount',
    'holidayCalendar', 'holidayFigures', 'holidayReading', 'weekProgress',
  ],
  minute: ['todayReminders'],
  backups: ['backupList'],
  parent: ['parentState', 'parentLocks', 'parentCard'],
  reminderSwitches: ['reminderSwitches'],
  missedReminders: ['todayReminders'],
};
const HEADER = new Set(SECTIONS.filter((s) => s.tab === null).map((s) => s.view));
const TABS = ['today', 'check', 'timer', 'read', 'settings'];

/** The real table with every render replaced by a stub that records its view. */
function stubbed({ tab, failing = null } = {}) {
  const drawn = [];
  const reported = [];
  const sections = SECTIONS.map((section) => ({
    ...section,
    render: () => {
      drawn.push(section.view);
      if (section.view === failing) throw new Error('odd data');
    },
    show: section.show && (() => drawn.push(section.view + ' (shown)')),
    prepare: section.prepare && (() => drawn.push(section.view + ' (prepared)')),
  }));
  const refresh = createRefresh(sections, { visibleTab: () => tab, report: (error) => reported.push(error.message) });
  return { refresh, drawn, reported };
}

const settle = () => new Promise((resolve) => setImmediate(resolve));
const tabOf = (view) => SECTIONS.find((s) => s.view === view).tab;

describe('refresh table', () => {
  for (const [input, readers] of Object.entries(READERS)) {
    it(`a change of ${input} redraws the header and the visible tab's views that read it`, async () => {
      for (const tab of TABS) {
        const { refresh, drawn } = stubbed({ tab });
        refresh.changed([input]);
        assert.deepEqual(drawn, [], 'nothing is drawn before the microtask');
        await settle();
        const expected = readers.filter((view) => HEADER.has(view) || tabOf(view) === tab);
        assert.deepEqual([...drawn].sort(), [...expected].sort(), `${input} with ${tab} on screen`);
      }
    });
  }

  it('every view in the table is listed as a reader above, so the table and this test agree', () => {
    const listed = new Set(Object.values(READERS).flat());
    assert.deepEqual(SECTIONS.map((s) => s.view).filter((view) => !listed.has(view)), []);
    for (const section of SECTIONS) {
      for (const input of section.reads) assert.ok(READERS[input].includes(section.view), `${section.view} reads ${input}`);
    }
  });

  it('one action changing three records draws each view once, in the table order', async () => {
    const { refresh, drawn } = stubbed({ tab: 'check' });
    refresh.changed(['tasks']);
    refresh.changed(['taskCheck', 'milestoneDone']);
    await settle();
    assert.deepEqual(drawn, ['checkIn', 'todayCount', 'milestoneChecklist', 'holidayCalendar', 'holidayFigures', 'weekProgress']);
  });

  it('changes in separate actions are drawn separately', async () => {
    const { refresh, drawn } = stubbed({ tab: 'today' });
    refresh.changed(['minute']);
    await settle();
    refresh.changed(['minute']);
    await settle();
    assert.deepEqual(drawn, ['todayReminders', 'todayReminders']);
  });

  it('a tab that opens draws all of its views, through their show where they have one', () => {
    for (const [tab, views] of [
      ['today', ['todayRoutine (shown)', 'todayTasks', 'weekMilestones (shown)', 'todayReminders (shown)']],
      ['check', ['checkIn', 'todayCount', 'milestoneChecklist (shown)', 'holidayCalendar', 'holidayFigures', 'holidayReading', 'weekProgress']],
      ['read', ['reading (shown)', 'readingLog']],
      ['settings', ['settings (shown)', 'parentCard', 'backupList', 'reminderSwitches']],
      ['timer', []],
      [null, ['subtitle', 'categoryBadges', 'themeButtons', 'theme', 'dateBadge', 'parentState', 'parentLocks']],
    ]) {
      const { refresh, drawn } = stubbed({ tab: 'today' });
      refresh.showTab(tab);
      assert.deepEqual(drawn, views, String(tab));
    }
  });

  it('a hidden tab is prepared by drawing its views, through their prepare where they have one', () => {
    for (const [tab, views] of [
      ['check', ['checkIn', 'todayCount', 'milestoneChecklist', 'holidayCalendar', 'holidayFigures', 'holidayReading', 'weekProgress']],
      ['read', ['reading', 'readingLog']],
      ['settings', ['settings (prepared)', 'parentCard', 'backupList', 'reminderSwitches']],
    ]) {
      const { refresh, drawn } = stubbed({ tab: 'today' });
      refresh.prepareTab(tab);
      assert.deepEqual(drawn, views, tab);
    }
  });

  it('a view that fails is reported and the others still draw', async () => {
    const { refresh, drawn, reported } = stubbed({ tab: 'today', failing: 'todayRoutine' });
    refresh.changed(['alarms']);
    await settle();
    assert.deepEqual(drawn, ['todayRoutine', 'todayReminders']);
    assert.deepEqual(reported, ['odd data']);
  });
});
