// The holiday overview's reading card ("📚 阅读统计"): each day's reading over
// the last four weeks as columns, one picture per unit, and each book's total
// since the holiday's start as a bar towards its whole target.
import { todayKey } from '../lib/calendar.js';
import { html, setMarkup } from '../lib/html.js';
import { holidayReadingOn } from '../store/derived.js';
import { dayTitle } from '../rules/holiday-calendar.js';
import { dayColumns, meterBar } from './charts.js';

/**
 * @param {import('../rules/holiday-reading.js').HolidayReading['units'][number]} unit
 * @param {string[]} days
 */
function unitChart(unit, days) {
  const summary = `读了 ${unit.daysRead} 天，共 ${unit.total}${unit.unit}`;
  const tips = days.map((key, i) => `${dayTitle(key)} ${unit.amounts[i]}${unit.unit}`);
  return html`<figure class="ov-columns"><figcaption>${unit.unit} · ${summary}</figcaption>${dayColumns(
    unit.amounts,
    tips,
    `最近四周每天阅读（${unit.unit}）：${summary}，最多一天 ${unit.most}${unit.unit}`,
  )}<div class="ov-axis" aria-hidden="true"><span>${dayTitle(days[0])}</span><span>今天</span></div></figure>`;
}

/** @param {import('../rules/holiday-reading.js').HolidayReading['books'][number]} book */
function bookRow(book) {
  const target = book.target > 0 ? ` · 目标 ${book.target}${book.unit} · ${book.percent}%` : '';
  return html`<li class="ov-bar-row"><span class="ov-bar-name">${book.name}</span><span class="ov-bar-num">${book.amount}${book.unit}${target}</span>${meterBar(book.percent, 'plain')}</li>`;
}

/** Draws the reading card. */
export function renderHolidayReading() {
  const box = document.getElementById('ovReading');
  if (!box) return;
  const reading = holidayReadingOn(todayKey());
  setMarkup(
    box,
    html`<h4 class="ov-sub">最近四周每天阅读</h4>${
      reading.units.length > 0 ? reading.units.map((unit) => unitChart(unit, reading.recentDays)) : html`<p class="ov-empty">最近四周还没有阅读记录</p>`
    }<h4 class="ov-sub">每本书累计</h4>${
      reading.books.length > 0 ? html`<ul class="ov-bars">${reading.books.map(bookRow)}</ul>` : html`<p class="ov-empty">假期里还没有阅读记录</p>`
    }`,
  );
}
