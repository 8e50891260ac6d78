// Small SVG charts for the holiday overview, built through the escaping
// template like every other markup. Colours come from classes (the style
// sheet gives each theme its fills, and the high-contrast theme patterns), so
// a chart needs no redraw when the theme changes. A chart's numbers are
// always written beside it as text: the pictures are for the eye only.
import { html } from '../lib/html.js';

/**
 * A horizontal bar filled to `percent` (0 to 100), in the fill class given.
 * @param {number} percent
 * @param {string} fill a class: band-high, band-mid, band-low or plain
 */
export function meterBar(percent, fill) {
  const width = Math.max(0, Math.min(100, percent));
  return html`<svg class="chart-meter" viewBox="0 0 100 10" preserveAspectRatio="none" aria-hidden="true" focusable="false"><rect class="chart-track" width="100" height="10"></rect><rect class="chart-fill ${fill}" width="${width}" height="10"></rect></svg>`;
}

/**
 * One bar split into parts side by side, each as wide as its share of the
 * whole, in its own fill class.
 * @param {{ value: number, fill: string }[]} parts
 */
export function splitBar(parts) {
  const total = parts.reduce((sum, part) => sum + part.value, 0);
  let x = 0;
  const rects = [];
  for (const part of parts) {
    if (part.value <= 0) continue;
    const width = (part.value / total) * 100;
    rects.push(html`<rect class="chart-fill ${part.fill}" x="${x}" width="${width}" height="10"></rect>`);
    x += width;
  }
  return html`<svg class="chart-meter" viewBox="0 0 100 10" preserveAspectRatio="none" aria-hidden="true" focusable="false"><rect class="chart-track" width="100" height="10"></rect>${rects}</svg>`;
}

const COLUMN_WIDTH = 10;
const COLUMN_GAP = 2;
const CHART_HEIGHT = 60;

/**
 * Columns for a run of days, the tallest reaching the top; the last column
 * (today) is marked. `label` names the whole picture for a screen reader and
 * each column carries its own tooltip.
 * @param {number[]} values
 * @param {string[]} tips one per column
 * @param {string} label
 */
export function dayColumns(values, tips, label) {
  const most = Math.max(0, ...values);
  const width = values.length * COLUMN_WIDTH;
  const columns = values.map((value, i) => {
    const height = most > 0 ? Math.max(value > 0 ? 2 : 0, (value / most) * CHART_HEIGHT) : 0;
    const last = i === values.length - 1 ? ' chart-today' : '';
    return html`<rect class="chart-column${last}" x="${i * COLUMN_WIDTH + COLUMN_GAP / 2}" y="${CHART_HEIGHT - height}" width="${COLUMN_WIDTH - COLUMN_GAP}" height="${height}"><title>${tips[i]}</title></rect>`;
  });
  return html`<svg class="chart-columns" viewBox="0 0 ${width} ${CHART_HEIGHT + 1}" preserveAspectRatio="none" role="img" aria-label="${label}"><line class="chart-base" x1="0" y1="${CHART_HEIGHT + 0.5}" x2="${width}" y2="${CHART_HEIGHT + 0.5}"></line>${columns}</svg>`;
}
