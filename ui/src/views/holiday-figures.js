// The holiday overview's figures ("📈 假期统计"): where the holiday stands,
// this week's share so far, the days with check-ins, both streaks, each
// task's share over the holiday and the milestones by standing. The week
// card's own figures stay as they are; these count the days so far only.
import { currentWeek, dateKeyOfDay, todayKey } from '../lib/calendar.js';
import { html, setMarkup } from '../lib/html.js';
import { holidayFiguresOn, milestonesOn } from '../store/derived.js';
import { bandOf } from '../rules/checkin.js';
import { weekSoFar } from '../rules/holiday.js';
import { dayTitle } from '../rules/holiday-calendar.js';
import { STANDING_TEXTS } from '../rules/milestones.js';
import { meterBar, splitBar } from './charts.js';

/**
 * "从 2026-08-01 开始，今天是假期第 5 天", or the days still to wait.
 * @param {import('../rules/holiday.js').HolidayFigures} figures
 */
function introText(figures) {
  if (figures.daysSoFar > 0) return `从 ${figures.start} 开始，今天是假期第 ${figures.daysSoFar} 天`;
  return `假期从 ${figures.start} 开始，还有 ${figures.startDay - figures.today} 天`;
}

/**
 * @param {string} name
 * @param {string} value
 * @param {string} note
 */
function tile(name, value, note) {
  return html`<div class="ov-tile"><span class="ov-tile-name">${name}</span><b class="ov-tile-value">${value}</b><span class="ov-tile-note">${note}</span></div>`;
}

/** @param {import('../rules/holiday.js').TaskFigure} task @param {number} startDay */
function taskRow(task, startDay) {
  const since = task.from > startDay ? html`<span class="ov-since">${dayTitle(dateKeyOfDay(task.from))}起</span>` : '';
  return html`<li class="ov-bar-row"><span class="ov-bar-name">${task.emoji} ${task.name}${since}</span><span class="ov-bar-num">${task.done}/${task.possible} 天 · ${task.rate}%</span>${meterBar(task.rate, 'band-' + bandOf(task.rate))}</li>`;
}

/** @param {{ achieved: number, overdue: number, open: number }} counts */
function milestoneChart(counts) {
  if (counts.achieved + counts.overdue + counts.open === 0) return html`<p class="ov-empty">还没有里程碑</p>`;
  const order = /** @type {const} */ (['achieved', 'overdue', 'open']);
  return html`<div class="ov-split">${splitBar(order.map((standing) => ({ value: counts[standing], fill: 'standing-' + standing })))}</div><ul class="ov-split-keys">${order.map(
    (standing) => html`<li><span class="ov-swatch standing-${standing}" aria-hidden="true"></span>${STANDING_TEXTS[standing]} <b>${counts[standing]}</b></li>`,
  )}</ul>`;
}

/** Draws the section's intro line and the figures card. */
export function renderHolidayFigures() {
  const today = todayKey();
  const figures = holidayFiguresOn(today);
  const intro = document.getElementById('overviewIntro');
  if (intro) intro.textContent = introText(figures);
  const box = document.getElementById('ovFigures');
  if (!box) return;
  const week = weekSoFar(figures, currentWeek().monday);
  const tasks = figures.tasks.map((task) => taskRow(task, figures.startDay));
  setMarkup(
    box,
    html`<div class="ov-tiles">${[
      tile('本周至今', `${week.rate}%`, `${week.done}/${week.possible} 项`),
      tile('打卡天数', `${figures.checkInDays} 天`, `共 ${figures.daysSoFar} 天`),
      tile('当前连续', `${figures.currentStreak} 天`, '🔥 连续打卡'),
      tile('最长连续', `${figures.longestStreak} 天`, '🏅 最好成绩'),
    ]}</div><h4 class="ov-sub">各任务完成率</h4>${tasks.length > 0 ? html`<ul class="ov-bars">${tasks}</ul>` : html`<p class="ov-empty">还没有每日任务</p>`}<h4 class="ov-sub">里程碑</h4>${milestoneChart(milestonesOn(today).counts)}`,
  );
}
