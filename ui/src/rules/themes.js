// Colour themes and activity categories: the two fixed tables that colour the
// page, and the two ways of turning the routine into category shares (the
// looser one for the header badges, the strict one for the summary above the
// routine editor).
import { rangeMinutes } from '../lib/calendar.js';
import { isPlainObject } from './fields.js';

/** The thirteen custom properties of a theme, in the style sheet's order. @type {(...values: string[]) => Record<string, string>} */
const themeVars = (bg, cardBg, text, accent, accent2, grad, grad2, accentBg, accentDeep, border, muted, hover, catPlay) => ({
  '--bg': bg,
  '--card-bg': cardBg,
  '--text': text,
  '--accent': accent,
  '--accent2': accent2,
  '--grad': grad,
  '--grad2': grad2,
  '--accent-bg': accentBg,
  '--accent-deep': accentDeep,
  '--border': border,
  '--muted': muted,
  '--hover': hover,
  '--cat-play': catPlay,
});

/** The three themes in button order. `vars` are the thirteen custom properties
 *  a theme sets on the root; the style sheet's own values equal `warm`. */
export const THEMES = Object.freeze([
  {
    id: 'warm',
    label: '温暖',
    highContrast: false,
    vars: themeVars('#fff7ed', '#fff', '#5a3e1b', '#f59e0b', '#fbbf24', '#fbbf24,#f59e0b', 'rgba(245,158,11,.35)',
      '#fef3c7', '#b45309', '#f3e8d0', '#a08c66', '#fffbf5', '#f59e0b'),
  },
  {
    id: 'cool',
    label: '凉爽',
    highContrast: false,
    vars: themeVars('#f0f9ff', '#e0f2fe', '#0c4a6e', '#0ea5e9', '#38bdf8', '#38bdf8,#6366f1', 'rgba(14,165,233,.35)',
      '#dbeafe', '#075985', '#bae6fd', '#64748b', '#e8f6ff', '#06b6d4'),
  },
  {
    id: 'hi',
    label: '高亮',
    highContrast: true,
    vars: themeVars('#ffffff', '#ffffff', '#000000', '#facc15', '#facc15', '#facc15,#f97316', 'rgba(250,204,21,.4)',
      '#fef9c3', '#92400e', '#e5e7eb', '#6b7280', '#f9fafb', '#facc15'),
  },
].map((theme) => Object.freeze({ ...theme, vars: Object.freeze(theme.vars) })));

/** The four activity categories in the order every list, badge row and picker uses. */
export const CATEGORIES = Object.freeze([
  Object.freeze({ id: '学习', color: '#2563eb' }),
  Object.freeze({ id: '运动', color: '#059669' }),
  Object.freeze({ id: '娱乐', color: '#06b6d4' }),
  Object.freeze({ id: '休息', color: '#7c3aed' }),
]);

const OTHER_CATEGORY_COLOR = '#94a3b8';

/**
 * The theme with this id, or undefined (ids come from storage and imports,
 * so anything may arrive here).
 * @param {unknown} id
 */
export function themeById(id) {
  return THEMES.find((theme) => theme.id === id);
}

/**
 * The colour of a category id; grey for anything outside the table, the
 * empty text included.
 * @param {unknown} id
 */
export function categoryColor(id) {
  const category = CATEGORIES.find((c) => c.id === id);
  return category ? category.color : OTHER_CATEGORY_COLOR;
}

// Halves round up: 12.5 % shows as 13 %. Working from minutes × 100 keeps the
// division exact enough that a true half is not lost to binary fractions.
/**
 * @param {number} minutes
 * @param {number} total
 */
function percentOf(minutes, total) {
  return total > 0 ? Math.round((minutes * 100) / total) : 0;
}

const HEADER_RANGE_HINT = /\d{2}:\d{2}/;
const HEADER_CLOCK = /^(\d+):(\d+)$/;

/**
 * @param {string} text
 */
function headerClock(text) {
  const m = HEADER_CLOCK.exec(text.trim());
  return m ? Number(m[1]) * 60 + Number(m[2]) : undefined;
}

/**
 * Category shares for the header badges, by the looser rule: a row counts when
 * its time has two-digit HH:MM somewhere and reads as start-end; an end not
 * later than the start runs past midnight (equal ends count a whole day); an
 * empty type counts as 休息 and any other text is a category of its own.
 * Returns [{ category, minutes, percent }] in order of first appearance.
 * @param {unknown} rows
 * @returns {{ category: string, minutes: number, percent: number }[]}
 */
export function headerShares(rows) {
  const sums = new Map();
  for (const row of Array.isArray(rows) ? rows : []) {
    if (!isPlainObject(row) || typeof row.time !== 'string' || !HEADER_RANGE_HINT.test(row.time)) continue;
    const pieces = row.time.split('-');
    if (pieces.length < 2) continue;
    const start = headerClock(pieces[0]);
    let end = headerClock(pieces[1]);
    if (start === undefined || end === undefined) continue;
    if (end <= start) end += 1440;
    const category = typeof row.type === 'string' && row.type !== '' ? row.type : '休息';
    sums.set(category, (sums.get(category) ?? 0) + (end - start));
  }
  let total = 0;
  for (const minutes of sums.values()) total += minutes;
  return [...sums].map(([category, minutes]) => ({ category, minutes, percent: percentOf(minutes, total) }));
}

/**
 * Category shares for the routine editor's summary, by the strict rule: only
 * rows of the four table categories with a readable, non-empty range count.
 * Returns the four categories in table order as [{ category, color, minutes, percent }].
 * @param {unknown} rows
 */
export function strictShares(rows) {
  const minutes = new Map(CATEGORIES.map((c) => [c.id, 0]));
  let total = 0;
  for (const row of Array.isArray(rows) ? rows : []) {
    if (!isPlainObject(row)) continue;
    const length = rangeMinutes(typeof row.time === 'string' ? row.time : '');
    if (length === 0 || !minutes.has(row.type)) continue;
    minutes.set(row.type, (minutes.get(row.type) ?? 0) + length);
    total += length;
  }
  return CATEGORIES.map((c) => ({
    category: c.id,
    color: c.color,
    minutes: minutes.get(c.id) ?? 0,
    percent: percentOf(minutes.get(c.id) ?? 0, total),
  }));
}
