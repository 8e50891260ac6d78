// The check tab's weekly card: the week's completion bar and rate, one cell
// per day, and the streak. Nothing here is stored.
import { todayKey } from '../lib/calendar.js';
import { html, setMarkup } from '../lib/html.js';
import { memoOnRecords, state } from '../store/store.js';
import { bandColor, streakDays, weekFigures } from '../rules/checkin.js';

// The streak walks back through every day of it: years of check-ins take
// milliseconds, at each opening of the check tab. It is counted again only
// when the ticks or the day have changed since.
const streakOf = memoOnRecords(['taskCheck'], streakDays);

/** The theme's accent colour as the root element has it now; themes change it. */
function currentAccent() {
  const value = getComputedStyle(document.documentElement).getPropertyValue('--accent').trim();
  return value || 'var(--accent)';
}

/** @param {ReturnType<typeof weekFigures>['days'][number]} day */
function dayCell(day) {
  const classes = ['wd-cell'];
  if (day.checkedIn) classes.push('done-day');
  if (day.isToday) classes.push('today');
  if (day.future) classes.push('future');
  const width = day.future ? 0 : day.rate;
  let label = '未打卡';
  if (day.future) label = '—';
  else if (day.checkedIn) label = `${day.rate}%`;
  return html`<div class="${classes.join(' ')}"><div class="wd-d">${day.label}</div><div class="wd-date">${day.short}</div><div class="wd-bar"><div class="wd-fill" style="width: ${width}%"></div></div><div class="wd-pct">${label}</div></div>`;
}

/** Draws the weekly card from the saved tasks and ticks. */
export function renderWeekProgress() {
  const today = todayKey();
  const figures = weekFigures(state.tasks, state.taskCheck, today);

  const bar = document.getElementById('weekBar');
  if (bar) bar.style.width = `${figures.rate}%`;
  const stat = document.getElementById('weekStat');
  if (stat) {
    stat.textContent = `本周完成 ${figures.done}/${figures.possible} 项 · ${figures.checkInDays} 天有打卡`;
  }
  const rate = document.getElementById('weekRate');
  if (rate) rate.textContent = `${figures.rate}%`;

  const streak = streakOf(state.taskCheck, today);
  const streakBox = document.getElementById('streakBox');
  if (streakBox) {
    setMarkup(
      streakBox,
      html`🔥 连续打卡 <b>${streak}</b> 天${streak === 0 ? html`<span class="streak-nudge">（今天还没打卡哦）</span>` : ''}`,
    );
  }
  const cells = document.getElementById('weekDays');
  if (cells) setMarkup(cells, figures.days.map(dayCell));

  // The band colours come last, and the check tab draws this card after its
  // other lists. Reading the computed accent makes the browser bring every
  // style up to date; once the lists are written that pass styles the new
  // rows, which it has to do anyway, instead of the old ones about to be
  // replaced (a long milestone list made the early read cost a full extra
  // style pass). Nothing is painted in between.
  const accent = currentAccent();
  if (bar) bar.style.background = bandColor(figures.rate, accent);
  if (cells) {
    const fills = /** @type {NodeListOf<HTMLElement>} */ (cells.querySelectorAll('.wd-fill'));
    figures.days.forEach((day, i) => {
      if (fills[i]) fills[i].style.background = bandColor(day.rate, accent);
    });
  }
}
