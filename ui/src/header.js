// The header that stays above every tab: profile subtitle, category badges,
// theme buttons and the date badge with its running clock. While the settings
// editor has a draft, the subtitle and badges follow the draft, so unsaved
// edits already show here.
import { html, markup } from './html.js';
import { now } from './clock.js';
import { dateKeyOf, daysBetween, nowHHMMSS, parseDateKey, weekdayName } from './calendar.js';
import { getDraft, isPlainObject, loadTheme, state } from './store.js';
import { CATEGORIES, THEMES, headerShares } from './themes.js';

/** The day the planner counts from when the profile names no start date. */
export const DEFAULT_START_DATE = '2026-08-01';

const BIRTHDAY = /^(\d{4})-(\d{1,2})-(\d{1,2})/;

/** Full years from a birthday date key to a date key: a birthday later in the
 *  year than today's date has not been reached yet. Undefined when the birthday
 *  is not written as yyyy-mm-dd. */
export function ageOn(birthday, today) {
  const b = BIRTHDAY.exec(String(birthday ?? ''));
  const t = BIRTHDAY.exec(String(today ?? ''));
  if (!b || !t) return undefined;
  const [by, bm, bd] = b.slice(1).map(Number);
  const [ty, tm, td] = t.slice(1).map(Number);
  const beforeBirthday = tm < bm || (tm === bm && td < bd);
  return ty - by - (beforeBirthday ? 1 : 0);
}

const text = (value) => (typeof value === 'string' ? value : value === null || value === undefined ? '' : String(value));

/**
 * The pieces of the profile subtitle in order (name, gender, age 岁, 始于 start
 * date with dots, stage), or null when there is no profile or no name.
 */
export function subtitleParts(profile, today) {
  if (!isPlainObject(profile)) return null;
  const name = text(profile.name);
  if (name === '') return null;
  const parts = [name];
  const gender = text(profile.gender);
  if (gender !== '') parts.push(gender);
  const birthday = text(profile.birthday);
  if (birthday !== '') {
    const age = ageOn(birthday, today);
    // A birthday that is not a date gives no age rather than "NaN岁".
    if (age !== undefined) parts.push(age + '岁');
  }
  const startDate = text(profile.startDate);
  if (startDate !== '') parts.push('始于' + startDate.replace(/-/g, '.'));
  const stage = text(profile.stage);
  if (stage !== '') parts.push(stage);
  return parts;
}

/** The date the day count starts from: the profile's start date, else the
 *  default. A start date that is not a readable date key falls back too, so the
 *  badge never shows NaN. */
export function startDateOf(profile) {
  const startDate = isPlainObject(profile) ? text(profile.startDate) : '';
  return startDate !== '' && parseDateKey(startDate) ? startDate : DEFAULT_START_DATE;
}

/** Day number of `today` counted from `startDate`: the start date is day 1, the
 *  day before it 0, earlier days negative. */
export function dayCount(startDate, today) {
  return daysBetween(startDate, today) + 1;
}

function headerProfile() {
  const draft = getDraft();
  return draft ? draft.profile : state.profile;
}

/** Shows the profile subtitle (from the draft while one exists), then redraws
 *  the category badges. With no name the subtitle is emptied and that is all. */
export function renderSubtitle() {
  const el = document.getElementById('subTitle');
  if (!el) return;
  const parts = subtitleParts(headerProfile(), dateKeyOf(now()));
  if (!parts) {
    el.innerHTML = '';
    return;
  }
  el.innerHTML = markup(html`<span class="sub-ic">👤</span><span class="sub-text">${parts.join(' · ')}</span>`);
  renderCategoryBadges();
}

/** Always the four table categories, 0% for those without minutes; the shares
 *  come from the draft's routine while one exists. */
export function renderCategoryBadges() {
  const el = document.getElementById('catBadges');
  if (!el) return;
  const draft = getDraft();
  const shares = headerShares(draft ? draft.schedule : state.schedule);
  el.innerHTML = markup(
    CATEGORIES.map((c) => {
      const share = shares.find((s) => s.category === c.id);
      const percent = share ? share.percent : 0;
      return html`<span class="cat-badge" style="background:${c.color}33;color:#fff;border:1px solid ${c.color}80">${c.id}${percent}%</span>`;
    }),
  );
}

/** One round button per theme; the stored choice is marked. */
export function renderThemeButtons() {
  const el = document.getElementById('themeBtns');
  if (!el) return;
  const stored = loadTheme();
  el.innerHTML = markup(
    THEMES.map(
      (t) =>
        html`<button type="button" class="${t.id === stored ? 'theme-btn active' : 'theme-btn'}" data-theme="${t.id}" style="background:${t.vars['--accent']}" title="${t.label}" aria-label="${t.label}"></button>`,
    ),
  );
}

/** Date, weekday and day count as of this moment, plus the clock. The day
 *  count follows the stored profile's start date, so every save of the profile
 *  draws the badge again; so does the first tick of a new day. */
export function renderDateBadge() {
  const el = document.getElementById('dateBadge');
  if (!el) return;
  const moment = now();
  const today = dateKeyOf(moment);
  const days = dayCount(startDateOf(state.profile), today);
  el.innerHTML = markup(
    html`📅 ${today} ${weekdayName(moment)} · 已陪伴你 ${days} 天 <span id="clock" class="clock"></span>`,
  );
  tickClock();
}

export function tickClock() {
  const el = document.getElementById('clock');
  if (el) el.textContent = nowHHMMSS(now());
}

let clockTimer = null;

/** Ticks the clock every second for the life of the page (started once). */
export function startClock() {
  if (clockTimer === null) clockTimer = setInterval(tickClock, 1000);
}
