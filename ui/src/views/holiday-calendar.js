// The check tab's calendar of check-ins ("🗓️ 打卡日历"): one month of days,
// Monday first, each coloured by its share of ticks; arrows to the months
// around it; and what a tapped day holds. Which month is shown (counted from
// the current one, so it stays put when the day turns) and which day was
// tapped belong to this card alone and last until the page closes. A month
// switch reads the kept holiday figures and works nothing out again.
import { dateKeyOfDay, dayNumber, todayKey } from '../lib/calendar.js';
import { html, setMarkup } from '../lib/html.js';
import { state } from '../store/store.js';
import { holidayFiguresOn, milestonesOn } from '../store/derived.js';
import { calendarMonth, dayDetail, monthTitle, shiftedMonth } from '../rules/holiday-calendar.js';

let monthOffset = 0;
let pickedDay = '';

const HINT = '点日历上的日期，看看当天的打卡和里程碑';

/**
 * @param {import('../rules/holiday-calendar.js').CalendarCell} cell
 * @param {string} focusKey the one cell reached with Tab; arrows move from it
 */
function cellMarkup(cell, focusKey) {
  const classes = ['ov-cell', 'is-' + cell.state];
  if (cell.band) classes.push('band-' + cell.band);
  if (cell.isToday) classes.push('today');
  // The count and the flag lie over the button rather than in it: the
  // button's name is its label, which already says both, and a name that
  // does not hold the visible text in order would confuse speech input.
  return html`<td><button type="button" class="${classes.join(' ')}" data-day="${cell.key}" aria-label="${cell.label}" aria-pressed="${cell.key === pickedDay ? 'true' : 'false'}" tabindex="${cell.key === focusKey ? '0' : '-1'}"${cell.isToday ? html` aria-current="date"` : ''}><span class="ov-date">${cell.date}</span></button><span class="ov-count" aria-hidden="true">${cell.count}</span>${cell.milestones > 0 ? html`<span class="ov-flag" aria-hidden="true">🚩</span>` : ''}</td>`;
}

/** @param {NonNullable<ReturnType<typeof dayDetail>>} detail */
function detailMarkup(detail) {
  const ticks = detail.ticks.map(
    (tick) => html`<li class="${tick.done ? 'done' : ''}">${tick.done ? '✅' : '⬜'} ${tick.name}<span class="sr-only">${tick.done ? '，已完成' : '，未完成'}</span></li>`,
  );
  const milestones = detail.milestones.map(
    (m) => html`<li>🏆 ${m.name}<span class="ov-standing ${m.standing}">${m.text}</span></li>`,
  );
  return html`<h4 class="ov-day-title">${detail.title}<span class="ov-day-sum">${detail.summary}</span></h4>${ticks.length > 0 ? html`<ul class="ov-ticks">${ticks}</ul>` : ''}${milestones.length > 0 ? html`<ul class="ov-day-milestones">${milestones}</ul>` : ''}`;
}

/** Draws the shown month and the tapped day's details. */
export function renderHolidayCalendar() {
  const body = document.getElementById('ovCalendar');
  if (!body) return;
  const today = todayKey();
  const figures = holidayFiguresOn(today);
  const { byDate } = milestonesOn(today);
  const shown = shiftedMonth(today, monthOffset);
  const month = document.getElementById('ovMonth');
  if (month) month.textContent = monthTitle(shown);
  const back = document.getElementById('ovThisMonth');
  if (back) back.hidden = monthOffset === 0;

  const weeks = calendarMonth(figures, byDate, shown);
  const keys = weeks.flat().flatMap((cell) => (cell ? [cell.key] : []));
  const focusKey = [pickedDay, today].find((key) => keys.includes(key)) ?? keys[0];
  setMarkup(body, weeks.map((week) => html`<tr>${week.map((cell) => (cell ? cellMarkup(cell, focusKey) : html`<td></td>`))}</tr>`));

  const box = document.getElementById('ovDay');
  if (!box) return;
  const detail = pickedDay ? dayDetail(figures, state.taskCheck, byDate, pickedDay) : null;
  setMarkup(box, detail ? detailMarkup(detail) : html`<p class="ov-hint">${HINT}</p>`);
}

/** @param {string} key */
function focusDay(key) {
  const cell = document.querySelector(`#ovCalendar [data-day="${key}"]`);
  if (cell instanceof HTMLElement) cell.focus();
}

/**
 * Shows another month: `step` months on, or back to the current one for 0
 * (whose button then goes, so the focus moves to today).
 * @param {number} step
 */
function showMonth(step) {
  monthOffset = step === 0 ? 0 : monthOffset + step;
  pickedDay = '';
  renderHolidayCalendar();
  if (step === 0) focusDay(todayKey());
}

// Arrow keys move between days as on a printed calendar; past the month's
// edge the next or previous month is shown.
/** @type {Record<string, number>} */
const ARROW_DAYS = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -7, ArrowDown: 7 };

/** @param {KeyboardEvent} event */
function moveByKey(event) {
  const from = event.target instanceof HTMLElement ? event.target.dataset.day : undefined;
  const days = ARROW_DAYS[event.key];
  const fromDay = dayNumber(from);
  if (days === undefined || fromDay === null) return;
  event.preventDefault();
  const key = dateKeyOfDay(fromDay + days);
  if (!document.querySelector(`#ovCalendar [data-day="${key}"]`)) {
    monthOffset += Math.sign(days);
    renderHolidayCalendar();
  }
  for (const cell of document.querySelectorAll('#ovCalendar [data-day]')) cell.setAttribute('tabindex', cell.getAttribute('data-day') === key ? '0' : '-1');
  focusDay(key);
}

/** The arrows, the day cells and their keys. */
export function bindHolidayCalendar() {
  document.querySelector('.ov-month-nav')?.addEventListener('click', (event) => {
    const button = event.target instanceof Element ? event.target.closest('[data-month-step]') : null;
    if (button) showMonth(Number(button.getAttribute('data-month-step')));
  });
  const body = document.getElementById('ovCalendar');
  body?.addEventListener('click', (event) => {
    const cell = event.target instanceof Element ? event.target.closest('[data-day]') : null;
    if (!cell) return;
    pickedDay = cell.getAttribute('data-day') ?? '';
    renderHolidayCalendar();
    focusDay(pickedDay);
  });
  body?.addEventListener('keydown', moveByKey);
}
