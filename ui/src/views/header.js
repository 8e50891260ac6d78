// The header that stays above every tab: profile subtitle, category badges,
// theme buttons and the date badge with its running clock. While the settings
// editor has a draft, the subtitle and badges follow the draft, so unsaved
// edits already show here.
import { html, setMarkup } from '../lib/html.js';
import { now } from '../lib/clock.js';
import { dateKeyOf, nowHHMMSS, weekdayName } from '../lib/calendar.js';
import { getDraft, state, themeChoice } from '../store/store.js';
import { CATEGORIES, THEMES, headerShares } from '../rules/themes.js';
import { dayCount, startDateOf, subtitleParts } from '../rules/profile.js';

function headerProfile() {
  const draft = getDraft();
  return draft ? draft.profile : state.profile;
}

/** The profile subtitle (from the draft while one exists); empty without a name. */
export function renderSubtitle() {
  const el = document.getElementById('subTitle');
  if (!el) return;
  const parts = subtitleParts(headerProfile(), dateKeyOf(now()));
  setMarkup(el, parts ? html`<span class="sub-ic">👤</span><span class="sub-text">${parts.join(' · ')}</span>` : html``);
}

/** Always the four table categories, 0% for those without minutes; the shares
 *  come from the draft's routine while one exists. */
export function renderCategoryBadges() {
  const el = document.getElementById('catBadges');
  if (!el) return;
  const draft = getDraft();
  const shares = headerShares(draft ? draft.schedule : state.schedule);
  setMarkup(
    el,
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
  const stored = themeChoice();
  setMarkup(
    el,
    THEMES.map(
      (t) =>
        html`<button type="button" class="${t.id === stored ? 'theme-btn active' : 'theme-btn'}" data-theme="${t.id}" style="background:${t.vars['--accent']}" title="${t.label}" aria-label="${t.label}"></button>`,
    ),
  );
}

/** Date, weekday and day count as of this moment, plus the clock. The day
 *  count follows the stored profile's start date. */
export function renderDateBadge() {
  const el = document.getElementById('dateBadge');
  if (!el) return;
  const moment = now();
  const today = dateKeyOf(moment);
  const days = dayCount(startDateOf(state.profile), today);
  setMarkup(el, html`📅 ${today} ${weekdayName(moment)} · 已陪伴你 ${days} 天 <span id="clock" class="clock"></span>`);
  tickClock();
}

export function tickClock() {
  const el = document.getElementById('clock');
  if (el) el.textContent = nowHHMMSS(now());
}

/** @type {ReturnType<typeof setInterval> | null} */
let clockTimer = null;

/** Ticks the clock every second for the life of the page (started once). */
export function startClock() {
  if (clockTimer === null) clockTimer = setInterval(tickClock, 1000);
}
