// The refresh table: which views read which records, and the redraw after a
// change. The store announces every change with the records it changed; the
// header and the visible tab's views that read one of them are drawn again,
// once per action however many records it changed: the announcements of one
// action are gathered and drawn in one microtask. A hidden tab is drawn when
// it is shown. Time is an input like a record: `day` changes at midnight and
// `minute` every minute; so is the desktop host's list of backups (`backups`),
// and so is parent mode (`parent`: its PIN and whether the page is locked).
import { renderCategoryBadges, renderDateBadge, renderSubtitle, renderThemeButtons } from '../views/header.js';
import { renderTheme } from '../views/theme.js';
import { renderTodayRoutine, renderTodayTasks, showTodayRoutine } from '../views/today.js';
import { renderTodayReminders, showTodayReminders } from '../views/reminder-card.js';
import { renderMilestoneChecklist, renderWeekMilestones, showMilestoneChecklist, showWeekMilestones } from '../views/milestones.js';
import { renderCheckIn, renderTodayCount } from '../views/checkin.js';
import { renderWeekProgress } from '../views/week-progress.js';
import { renderHolidayCalendar } from '../views/holiday-calendar.js';
import { renderHolidayFigures } from '../views/holiday-figures.js';
import { renderHolidayReading } from '../views/holiday-reading.js';
import { renderReading, showReading } from '../views/reading.js';
import { renderReadingLog } from '../views/reading-log.js';
import { prepareSettings, renderSettingsEditors, showSettings } from '../views/settings/editors.js';
import { renderBackupList } from '../views/backup-list.js';
import { renderParentLocks, renderParentState } from '../views/parent-locks.js';
import { renderParentCard } from '../views/parent-card.js';
import { renderReminderSwitches } from '../views/reminder-switches.js';

/**
 * What a view reads: records (and `draft`, `theme`), or the time inputs
 * `day` and `minute`.
 * @typedef {import('../store/store.js').ChangeName | 'day' | 'minute'} Input
 */
/**
 * One view: its name, the tab it sits on (null for the header, which is always
 * shown), what it reads, and its render; `show` draws it when its tab opens
 * (the render when not given), `prepare` while its tab is hidden and the page
 * idle, ahead of the tab's first showing (the render when not given).
 * @typedef {{ view: string, tab: string | null, reads: Input[], render: () => void, show?: () => void, prepare?: () => void }} Section
 */

/**
 * The table, in drawing order within a tab. The check tab's weekly card comes
 * after its other lists: it ends by reading a computed style, which is
 * cheapest once every list has been written.
 * @type {Section[]}
 */
export const SECTIONS = [
  { view: 'subtitle', tab: null, reads: ['profile', 'draft', 'day'], render: renderSubtitle },
  { view: 'categoryBadges', tab: null, reads: ['schedule', 'draft'], render: renderCategoryBadges },
  { view: 'themeButtons', tab: null, reads: ['theme'], render: renderThemeButtons },
  { view: 'theme', tab: null, reads: ['theme'], render: renderTheme },
  { view: 'dateBadge', tab: null, reads: ['profile', 'day'], render: renderDateBadge },
  { view: 'parentState', tab: null, reads: ['parent'], render: renderParentState },
  // The locks reach into every tab; they are drawn with the header, so a
  // locked control is never shown open.
  { view: 'parentLocks', tab: null, reads: ['parent'], render: renderParentLocks },
  { view: 'todayRoutine', tab: 'today', reads: ['schedule', 'alarms', 'day'], render: renderTodayRoutine, show: showTodayRoutine },
  { view: 'todayTasks', tab: 'today', reads: ['tasks'], render: renderTodayTasks },
  {
    view: 'weekMilestones',
    tab: 'today',
    reads: ['shortTermMilestones', 'milestoneDone', 'day'],
    render: renderWeekMilestones,
    show: showWeekMilestones,
  },
  {
    view: 'todayReminders',
    tab: 'today',
    reads: ['alarms', 'day', 'minute', 'missedReminders'],
    render: renderTodayReminders,
    show: showTodayReminders,
  },
  { view: 'checkIn', tab: 'check', reads: ['tasks', 'taskCheck', 'day'], render: renderCheckIn },
  { view: 'todayCount', tab: 'check', reads: ['tasks', 'taskCheck', 'day'], render: renderTodayCount },
  {
    view: 'milestoneChecklist',
    tab: 'check',
    reads: ['shortTermMilestones', 'milestoneDone'],
    render: renderMilestoneChecklist,
    show: showMilestoneChecklist,
  },
  // The holiday overview's figures are kept between draws (store/derived.js)
  // and worked out again only when a record they read has changed.
  {
    view: 'holidayCalendar',
    tab: 'check',
    reads: ['tasks', 'taskCheck', 'profile', 'shortTermMilestones', 'milestoneDone', 'day'],
    render: renderHolidayCalendar,
  },
  {
    view: 'holidayFigures',
    tab: 'check',
    reads: ['tasks', 'taskCheck', 'profile', 'shortTermMilestones', 'milestoneDone', 'day'],
    render: renderHolidayFigures,
  },
  { view: 'holidayReading', tab: 'check', reads: ['reading', 'readingPlans', 'profile', 'day'], render: renderHolidayReading },
  { view: 'weekProgress', tab: 'check', reads: ['tasks', 'taskCheck', 'day'], render: renderWeekProgress },
  { view: 'reading', tab: 'read', reads: ['readingPlans', 'reading'], render: renderReading, show: showReading },
  { view: 'readingLog', tab: 'read', reads: ['reading', 'readingPlans'], render: renderReadingLog },
  { view: 'settings', tab: 'settings', reads: ['draft'], render: renderSettingsEditors, show: showSettings, prepare: prepareSettings },
  { view: 'parentCard', tab: 'settings', reads: ['parent'], render: renderParentCard },
  { view: 'backupList', tab: 'settings', reads: ['backups'], render: renderBackupList },
  { view: 'reminderSwitches', tab: 'settings', reads: ['reminderSwitches'], render: renderReminderSwitches },
];

/**
 * A refresher over a table of sections.
 * @param {Section[]} sections
 * @param {object} page
 * @param {() => string | null} page.visibleTab the tab on screen now
 * @param {(tab: string | null, draw: () => void) => void} [page.drawIn]
 *   runs the draws of one tab (null: the header), keeping the user's place
 * @param {(error: unknown) => void} [page.report] where a failing render is told
 */
export function createRefresh(sections, { visibleTab, drawIn = (_tab, draw) => draw(), report = console.error }) {
  /** @type {Set<Input>} */
  let pending = new Set();
  let scheduled = false;

  /** @param {Section[]} chosen @param {(section: Section) => void} draw */
  function drawAll(chosen, draw) {
    for (const tab of new Set(chosen.map((section) => section.tab))) {
      drawIn(tab, () => {
        for (const section of chosen) {
          if (section.tab !== tab) continue;
          // One view failing on odd data must not keep the others from drawing.
          try {
            draw(section);
          } catch (error) {
            report(error);
          }
        }
      });
    }
  }

  function flush() {
    scheduled = false;
    const changed = pending;
    pending = new Set();
    const tab = visibleTab();
    const due = sections.filter(
      (section) => (section.tab === null || section.tab === tab) && section.reads.some((input) => changed.has(input)),
    );
    drawAll(due, (section) => section.render());
  }

  return {
    /**
     * Notes changed inputs; the views that read them are drawn in a microtask,
     * once for everything noted until then.
     * @param {Iterable<Input>} inputs
     */
    changed(inputs) {
      for (const input of inputs) pending.add(input);
      if (scheduled) return;
      scheduled = true;
      queueMicrotask(flush);
    },
    /**
     * Draws every view of a tab that opens (null: the header).
     * @param {string | null} tab
     */
    showTab(tab) {
      drawAll(
        sections.filter((section) => section.tab === tab),
        (section) => (section.show ?? section.render)(),
      );
    },
    /**
     * Draws the views of a hidden tab ahead of its showing, which then finds
     * their markup written and their figures worked out, and draws them again
     * only where something changed since.
     * @param {string} tab
     */
    prepareTab(tab) {
      drawAll(
        sections.filter((section) => section.tab === tab),
        (section) => (section.prepare ?? section.render)(),
      );
    },
  };
}
