// Short-term milestones on screen: the today tab's "🏆 本周里程碑" card, the
// check tab's "🎯 短期里程碑" list, and the mark/unmark toggle they share.
import { todayKey } from '../lib/calendar.js';
import { html } from '../lib/html.js';
import { state, update } from '../store/store.js';
import { monthDay, orderedMilestones, statusIcon, toggleMilestoneDone, weekMilestones } from '../rules/milestones.js';
import { listInView } from './row-window.js';

/** The rows of the today tab's "🏆 本周里程碑" card (`milestoneList`). Rows
 *  are written without whitespace between elements: with a couple of hundred
 *  milestones the extra text nodes are a noticeable share of the work. */
function weekRows() {
  const rows = weekMilestones(state.shortTermMilestones, state.milestoneDone, todayKey());
  return {
    count: rows.length,
    rowAt: (/** @type {number} */ position) => {
      const m = rows[position];
      const action = m.due
        ? html`<button type="button" class="btn small${m.achieved ? ' soft' : ''}" data-milestone="${m.key}">${m.achieved ? '已达成' : '标记达成'}</button>`
        : html`<span class="m-wait">未到期</span>`;
      return html`<div class="milestone"><span class="m-date">${monthDay(m.date)}</span><span class="m-name">${statusIcon(m.achieved, m.due)}${m.name}</span>${action}</div>`;
    },
  };
}

/** The rows of the check tab's "🎯 短期里程碑" list (`milestoneCheckList`):
 *  every milestone, each with its button, due or not. */
function checklistRows() {
  const rows = orderedMilestones(state.shortTermMilestones, state.milestoneDone, todayKey());
  return {
    count: rows.length,
    rowAt: (/** @type {number} */ position) => {
      const m = rows[position];
      return html`<div class="milestone"><span class="m-date">${monthDay(m.date)}</span><span class="m-name">${m.name}</span><button type="button" class="btn small${m.achieved ? ' soft' : ''}" data-milestone="${m.key}">${m.achieved ? '✅ 已达成' : '标记达成'}</button></div>`;
    },
  };
}

// Both lists draw only the rows near the view once they are long.
const weekList = listInView('milestoneList', 'today', weekRows, html`<div class="m-empty">本周暂无里程碑</div>`);
const checklist = listInView('milestoneCheckList', 'check', checklistRows);

/** Fills the today tab's milestones card where the user is. */
export function renderWeekMilestones() {
  weekList.render();
}

/** The today tab opens, at its top. */
export function showWeekMilestones() {
  weekList.show();
}

/** Fills the check tab's milestone list where the user is. No milestones, no text. */
export function renderMilestoneChecklist() {
  checklist.render();
}

/** The check tab opens, at its top. */
export function showMilestoneChecklist() {
  checklist.show();
}

/**
 * Marks or unmarks the milestone of `key` and saves the achieved states.
 * @param {string} key
 */
export function toggleMilestone(key) {
  update(['milestoneDone'], (records) => toggleMilestoneDone(records, key));
}

/** One click listener for both lists: the clicked element itself must carry
 *  the key, which is why the buttons hold nothing but their label. */
export function bindMilestones() {
  weekList.follow();
  checklist.follow();
  for (const id of ['milestoneList', 'milestoneCheckList']) {
    document.getElementById(id)?.addEventListener('click', (event) => {
      const target = event.target;
      if (target instanceof Element && target.hasAttribute('data-milestone')) {
        toggleMilestone(/** @type {string} */ (target.getAttribute('data-milestone')));
      }
    });
  }
}
