// The reading tab: books in progress with their progress bars, finished books
// with their dates, completion through the log, and marking books done by hand.
// Progress is never stored; it is worked out from the log at every render, and
// the only stored trace of a completion through the log is a negative total.
import { state, persist, isPlainObject, syncPlanFinishToDraft } from './store.js';
import { todayKey, daysBetween, parseDateKey } from './calendar.js';
import { html, setMarkup } from './html.js';
import { getTexts } from './texts.js';
import { rebuildBookSelect, renderReadingLog } from './reading-log.js';

const UNIT_WORDS = { pages: '页', chapters: '章回', time: '分钟' };

/** The unit word of a plan's mode; a mode the planner does not know counts in 页. */
export function unitWord(mode) {
  return Object.hasOwn(UNIT_WORDS, mode) ? UNIT_WORDS[mode] : '页';
}

/** A record field read as a number: numbers and numeric texts count, anything
 *  else (missing, empty, damaged) is 0. */
export function asNumber(value) {
  if (typeof value === 'number') return Number.isFinite(value) ? value : 0;
  if (typeof value === 'string' && value.trim() !== '') {
    const n = Number(value);
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

/** A record field read as display text; objects and lists from damaged storage
 *  show as nothing rather than "[object Object]". */
export function asText(value) {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

/** Sums the log per book in one pass: a map from `bookId` to
 *  { read, earliest, latest } (dates compared as text, '' when no entry has one).
 *  Whatever the number of books, the log is walked once per render. */
export function tallyLog(entries) {
  const tallies = new Map();
  if (!Array.isArray(entries)) return tallies;
  for (const entry of entries) {
    if (!isPlainObject(entry)) continue;
    let tally = tallies.get(entry.bookId);
    if (!tally) {
      tally = { read: 0, earliest: '', latest: '' };
      tallies.set(entry.bookId, tally);
    }
    tally.read += asNumber(entry.amount);
    // Only text can be a date key; a number from damaged storage would sort
    // among the dates as text and could pose as the latest date.
    const date = typeof entry.date === 'string' ? entry.date : '';
    if (date !== '') {
      if (tally.earliest === '' || date < tally.earliest) tally.earliest = date;
      if (date > tally.latest) tally.latest = date;
    }
  }
  return tallies;
}

const NO_TALLY = Object.freeze({ read: 0, earliest: '', latest: '' });

/** Progress of one plan from its tally (see `tallyLog`):
 *  read, target (|total|), percent (rounded half up, at most 100), finished,
 *  start (startDate, else the earliest log date), finish, days (whole days from
 *  start to finish plus one, at least 1; 0 unless finished with both dates) and unit. */
export function bookProgress(plan, tally = NO_TALLY) {
  const p = isPlainObject(plan) ? plan : {};
  const t = tally ?? NO_TALLY;
  const total = asNumber(p.total);
  const target = Math.abs(total);
  const read = t.read;
  // Multiplying before dividing keeps exact halves exact (29 of 200 is 14.5, not 14.4999…).
  const percent = target === 0 ? 0 : Math.min(100, Math.round((read * 100) / target));
  const finish = asText(p.finishDate);
  const finished = finish !== '' || (total > 0 && read >= total) || total < 0;
  const start = asText(p.startDate) || t.earliest;
  let days = 0;
  if (finished && start !== '' && finish !== '' && parseDateKey(start) && parseDateKey(finish)) {
    days = Math.max(1, daysBetween(start, finish) + 1);
  }
  return { read, target, percent, finished, start, finish, days, unit: unitWord(p.mode) };
}

/** The change a render makes to a plan whose log has just reached its positive
 *  total while it has no finish date: { total: -total, finishDate: latest log
 *  date or '' }. Null when nothing changes. */
export function autoCompletion(plan, tally = NO_TALLY) {
  if (!isPlainObject(plan)) return null;
  const total = asNumber(plan.total);
  const t = tally ?? NO_TALLY;
  if (total > 0 && t.read >= total && asText(plan.finishDate) === '') {
    return { total: -total, finishDate: t.latest };
  }
  return null;
}

function amountOrDash(value) {
  const n = asNumber(value);
  return n === 0 ? '-' : n;
}

/** "每日目标 15页 · 总目标 200页", with "-" for a missing amount. */
export function targetsLine(plan, unit) {
  return `每日目标 ${amountOrDash(plan.daily)}${unit} · 总目标 ${amountOrDash(plan.total)}${unit}`;
}

// Splits the plans into books in progress and finished books, both in plan
// order, completing books through the log on the way (this changes the plans).
// Plans that are not objects have no id to show or act on and are left out.
function sortBooks(plans, entries) {
  const tallies = tallyLog(entries);
  const reading = [];
  const done = [];
  const changed = [];
  for (const plan of Array.isArray(plans) ? plans : []) {
    if (!isPlainObject(plan)) continue;
    const tally = tallies.get(plan.id);
    const completion = autoCompletion(plan, tally);
    if (completion) {
      plan.total = completion.total;
      plan.finishDate = completion.finishDate;
      changed.push(plan);
    }
    const progress = bookProgress(plan, tally);
    (progress.finished ? done : reading).push({ plan, progress });
  }
  return { reading, done, changed };
}

function nowItem({ plan, progress }) {
  const width = Math.max(0, Math.min(100, progress.percent));
  return html`<div class="rn-item">
    <div class="rn-head"><span class="rn-name">📖 ${asText(plan.name)}</span><span class="rn-figures">${progress.read} / ${progress.target} ${progress.unit}（${progress.percent}%）</span></div>
    <div class="progress"><div class="progress-fill" style="width: ${width}%"></div></div>
    <div class="rn-sub"><span>${targetsLine(plan, progress.unit)}</span><button type="button" class="rn-done-btn" data-markdone="${asText(plan.id)}">✅ 标读完</button></div>
  </div>`;
}

function doneCard({ plan, progress }) {
  return html`<div class="done-card">
    <div class="done-head"><span class="done-name">🎉 ${asText(plan.name)}</span><button type="button" class="done-undo" data-unmark="${asText(plan.id)}">↩ 撤标</button></div>
    <div class="done-line">起：${progress.start || '-'}</div>
    <div class="done-line">止：${progress.finish || '-'}</div>
    <div class="done-line">耗时：${progress.days} 天</div>
  </div>`;
}

/** Renders the whole reading tab; lists whose markup has not changed keep
 *  their rows. A render can change stored data: a book whose log has reached
 *  its total is marked finished and the plans are saved at once. */
export function renderReading() {
  const { reading, done, changed } = sortBooks(state.readingPlans, state.reading);
  if (changed.length > 0) {
    persist('readingPlans');
    for (const plan of changed) syncPlanFinishToDraft(plan);
  }

  rebuildBookSelect(reading.map((item) => item.plan));

  const now = document.getElementById('readingNow');
  if (now) {
    setMarkup(now, reading.length ? reading.map(nowItem) : html`<div class="empty">还没有在读书，去设置页添加阅读计划吧～ 📚</div>`);
  }

  const finished = document.getElementById('readingDone');
  if (finished) {
    setMarkup(finished, done.length ? done.map(doneCard) : html`<div class="empty">${getTexts().readEmpty}</div>`);
  }

  const tag = document.getElementById('doneCountTag');
  if (tag) tag.textContent = `${done.length} 本`;

  renderReadingLog();
}

function findPlan(id) {
  if (!Array.isArray(state.readingPlans)) return null;
  return state.readingPlans.find((plan) => isPlainObject(plan) && asText(plan.id) === id) ?? null;
}

/** Marks a book finished by hand today; its total keeps its sign. */
export function markBookDone(id) {
  const plan = findPlan(id);
  if (!plan) return;
  plan.finishDate = todayKey();
  persist('readingPlans');
  syncPlanFinishToDraft(plan);
  renderReading();
}

/** Takes a finish mark back. A book whose log still reaches its total is
 *  completed again by the render that follows, with the latest log date. */
export function unmarkBookDone(id) {
  const plan = findPlan(id);
  if (!plan) return;
  plan.finishDate = '';
  const total = asNumber(plan.total);
  if (total < 0) plan.total = -total;
  persist('readingPlans');
  syncPlanFinishToDraft(plan);
  renderReading();
}

export function bindReading() {
  document.getElementById('readingNow')?.addEventListener('click', (event) => {
    const button = event.target.closest('[data-markdone]');
    if (button) markBookDone(button.dataset.markdone);
  });
  document.getElementById('readingDone')?.addEventListener('click', (event) => {
    const button = event.target.closest('[data-unmark]');
    if (button) unmarkBookDone(button.dataset.unmark);
  });
}
