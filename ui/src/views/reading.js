// The reading tab's books: books in progress with their progress bars,
// finished books with their dates, and marking books done by hand. The log
// form's book list offers the books in progress.
import { todayKey } from '../lib/calendar.js';
import { html, setMarkup } from '../lib/html.js';
import { getTexts } from '../lib/texts.js';
import { memoOnRecords, state, update } from '../store/store.js';
import { fieldText } from '../rules/fields.js';
import { markBookDone, sortBooks, targetsLine, unmarkBookDone } from '../rules/reading.js';
import { listInView } from './row-window.js';

/** @typedef {ReturnType<typeof sortBooks>['reading'][number]} Book */

/** @param {Book} book */
function nowItem({ plan, progress }) {
  const width = Math.max(0, Math.min(100, progress.percent));
  return html`<div class="rn-item">
    <div class="rn-head"><span class="rn-name">📖 ${fieldText(plan.name)}</span><span class="rn-figures">${progress.read} / ${progress.target} ${progress.unit}（${progress.percent}%）</span></div>
    <div class="progress"><div class="progress-fill" style="width: ${width}%"></div></div>
    <div class="rn-sub"><span>${targetsLine(plan, progress.unit)}</span><button type="button" class="rn-done-btn" data-markdone="${fieldText(plan.id)}">✅ 标读完</button></div>
  </div>`;
}

/** @param {Book} book */
function doneCard({ plan, progress }) {
  return html`<div class="done-card">
    <div class="done-head"><span class="done-name">🎉 ${fieldText(plan.name)}</span><button type="button" class="done-undo" data-unmark="${fieldText(plan.id)}">↩ 撤标</button></div>
    <div class="done-line">起：${progress.start || '-'}</div>
    <div class="done-line">止：${progress.finish || '-'}</div>
    <div class="done-line">耗时：${progress.days} 天</div>
  </div>`;
}

/**
 * @param {HTMLSelectElement} select
 * @param {Record<string, any>[]} plans
 */
function selectorMatches(select, plans) {
  const options = select.options;
  if (options.length !== plans.length + 1 || options[0].value !== '') return false;
  return plans.every((plan, i) => {
    const option = options[i + 1];
    return option.value === fieldText(plan.id) && option.textContent === fieldText(plan.name);
  });
}

let selectorBuilt = false;

/**
 * Offers the books in progress in the log form. The options are rebuilt only
 * when they no longer match those books (ids or names), so a renamed book or a
 * swap of one book for another shows at once; the chosen book stays chosen
 * while it is still offered.
 * @param {Record<string, any>[]} plans
 */
function renderBookSelect(plans) {
  const select = /** @type {HTMLSelectElement | null} */ (document.getElementById('readBook'));
  if (!select) return;
  if (selectorBuilt && selectorMatches(select, plans)) return;
  const chosen = select.value;
  setMarkup(select, html`<option value="">选择书名</option>${plans.map(
    (plan) => html`<option value="${fieldText(plan.id)}">${fieldText(plan.name)}</option>`,
  )}`);
  const stillOffered = chosen !== '' && plans.some((plan) => fieldText(plan.id) === chosen);
  if (stillOffered) select.value = chosen;
  else select.selectedIndex = 0;
  selectorBuilt = true;
}

// Tallying a ten-year log takes a while, and the list of books in progress
// asks for its rows again as it follows the view: the books are sorted again
// only when the plans or the log have changed since.
const booksNow = memoOnRecords(['readingPlans', 'reading'], sortBooks);

function books() {
  const sorted = booksNow(state.readingPlans, state.reading);
  return { ...sorted, count: sorted.reading.length, rowAt: (/** @type {number} */ position) => nowItem(sorted.reading[position]) };
}

// The books in progress, each row written on its own: dozens of them only
// near the view. Unchanged rows are kept.
const nowList = listInView('readingNow', 'read', books, html`<div class="empty">还没有在读书，去设置页添加阅读计划吧～ 📚</div>`);

/**
 * The finished books and the log form's book list, for the books as sorted.
 * @param {ReturnType<typeof books>} sorted
 */
function drawAroundNowList({ reading, done }) {
  renderBookSelect(reading.map((item) => item.plan));
  const finished = document.getElementById('readingDone');
  if (finished) {
    setMarkup(finished, done.length ? done.map(doneCard) : html`<div class="empty">${getTexts().readEmpty}</div>`);
  }
  const tag = document.getElementById('doneCountTag');
  if (tag) tag.textContent = `${done.length} 本`;
}

/** After a change: the books in progress where the user is, the finished
 *  books and the log form's book list; lists whose markup has not changed
 *  keep their rows. */
export function renderReading() {
  drawAroundNowList(nowList.render());
}

/** The tab opens, at its top. */
export function showReading() {
  drawAroundNowList(nowList.show());
}

/** 标读完 and 撤标 mark a book done and undo it; a long list of books in
 *  progress follows the view. */
export function bindReading() {
  nowList.follow();
  document.getElementById('readingNow')?.addEventListener('click', (event) => {
    const button = event.target instanceof Element ? event.target.closest('[data-markdone]') : null;
    if (!(button instanceof HTMLElement)) return;
    const id = button.dataset.markdone ?? '';
    update(['readingPlans'], (records, draft) => markBookDone(records, draft, id, todayKey()));
  });
  document.getElementById('readingDone')?.addEventListener('click', (event) => {
    const button = event.target instanceof Element ? event.target.closest('[data-unmark]') : null;
    if (!(button instanceof HTMLElement)) return;
    const id = button.dataset.unmark ?? '';
    update(['readingPlans'], (records, draft) => unmarkBookDone(records, draft, id));
  });
}
