// Short-term milestones on screen: the today tab's "🏆 本周里程碑" card, the
// check tab's "🎯 短期里程碑" list, and the mark/unmark toggle they share.
import { todayKey } from '../lib/calendar.js';
import { html, setMarkup } from '../lib/html.js';
import { state, update } from '../store/store.js';
import { monthDay, orderedMilestones, statusIcon, toggleMilestoneDone, weekMilestones } from '../rules/milestones.js';

/** Fills the today tab's "🏆 本周里程碑" card (`milestoneList`). */
export function renderWeekMilestones() {
  const box = document.getElementById('milestoneList');
  if (!box) return;
  const rows = weekMilestones(state.shortTermMilestones, state.milestoneDone, todayKey());
  if (rows.length === 0) {
    setMarkup(box, html`<div class="m-empty">本周暂无里程碑</div>`);
    return;
  }
  // Rows are written without whitespace between elements: with a couple of
  // hundred milestones the extra text nodes are a noticeable share of the work.
  setMarkup(
    box,
    rows.map((m) => {
      const action = m.due
        ? html`<button type="button" class="btn small${m.achieved ? ' soft' : ''}" data-milestone="${m.key}">${m.achieved ? '已达成' : '标记达成'}</button>`
        : html`<span class="m-wait">未到期</span>`;
      return html`<div class="milestone"><span class="m-date">${monthDay(m.date)}</span><span class="m-name">${statusIcon(m.achieved, m.due)}${m.name}</span>${action}</div>`;
    }),
    { perItem: true },
  );
}

/** Fills the check tab's "🎯 短期里程碑" list (`milestoneCheckList`): every
 *  milestone, each with its button, due or not. No milestones, no text. */
export function renderMilestoneChecklist() {
  const box = document.getElementById('milestoneCheckList');
  if (!box) return;
  const rows = orderedMilestones(state.shortTermMilestones, state.milestoneDone, todayKey());
  setMarkup(
    box,
    rows.map(
      (m) =>
        html`<div class="milestone"><span class="m-date">${monthDay(m.date)}</span><span class="m-name">${m.name}</span><button type="button" class="btn small${m.achieved ? ' soft' : ''}" data-milestone="${m.key}">${m.achieved ? '✅ 已达成' : '标记达成'}</button></div>`,
    ),
    { perItem: true },
  );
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
  for (const id of ['milestoneList', 'milestoneCheckList']) {
    document.getElementById(id)?.addEventListener('click', (event) => {
      const target = event.target;
      if (target instanceof Element && target.hasAttribute('data-milestone')) {
        toggleMilestone(/** @type {string} */ (target.getAttribute('data-milestone')));
      }
    });
  }
}
