// Themes, categories and the two routine share rules (header badges vs. the
// routine editor's summary), on the routine examples they must agree or differ on.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { THEMES, CATEGORIES, categoryColor, headerShares, strictShares } from '../../ui/src/rules/themes.js';
import { categorySummary } from '../../ui/src/views/settings/editors.js';
import { html, markup } from '../../ui/src/lib/html.js';
import { sampleList } from '../../ui/src/store/sample-data.js';

const row = (time, type) => ({ time, content: 'x', emoji: '', type });
const shareMap = (shares) => Object.fromEntries(shares.map((s) => [s.category, [s.minutes, s.percent]]));

describe('theme and category tables', () => {
  it('three themes in button order, each setting the same thirteen properties', () => {
    assert.deepEqual(THEMES.map((t) => [t.id, t.label, t.highContrast]), [
      ['warm', '温暖', false],
      ['cool', '凉爽', false],
      ['hi', '高亮', true],
    ]);
    const names = Object.keys(THEMES[0].vars);
    assert.equal(names.length, 13);
    for (const theme of THEMES) assert.deepEqual(Object.keys(theme.vars), names);
    assert.equal(THEMES[1].vars['--grad'], '#38bdf8,#6366f1');
    assert.equal(THEMES[2].vars['--cat-play'], '#facc15');
  });

  it('category colours, grey for anything else', () => {
    assert.deepEqual(CATEGORIES.map((c) => c.id), ['学习', '运动', '娱乐', '休息']);
    for (const [id, color] of [
      ['学习', '#2563eb'], ['运动', '#059669'], ['娱乐', '#06b6d4'], ['休息', '#7c3aed'],
      ['', '#94a3b8'], ['阅读', '#94a3b8'], [undefined, '#94a3b8'], [null, '#94a3b8'], ['constructor', '#94a3b8'],
    ]) assert.equal(categoryColor(id), color, String(id));
  });
});

describe('header shares (looser rule)', () => {
  it('the sample routine: 610 minutes, 34/10/26/30, single time skipped', () => {
    assert.deepEqual(shareMap(headerShares(sampleList('schedule'))), {
      休息: [180, 30], 学习: [210, 34], 运动: [60, 10], 娱乐: [160, 26],
    });
    assert.deepEqual(headerShares(sampleList('schedule')).map((s) => s.category), ['休息', '学习', '运动', '娱乐'],
      'order of first appearance');
  });

  const cases = [
    ['across midnight', [row('22:00-06:00', '休息')], { 休息: [480, 100] }],
    ['equal ends count a whole day', [row('08:00-08:00', '学习')], { 学习: [1440, 100] }],
    ['one-digit hours on both sides are skipped', [row('7:30-8:00', '学习')], {}],
    ['one two-digit side is enough for the hint', [row('7:30-08:00', '学习')], { 学习: [30, 100] }],
    ['only the first two pieces count', [row('08:00-09:00-10:00', '运动')], { 运动: [60, 100] }],
    ['unreadable side skipped', [row('08:00-abc', '学习'), row('08:00-', '学习')], {}],
    ['spaces around the dash', [row('08:00 - 09:30', '学习')], { 学习: [90, 100] }],
    ['any text is a category', [row('08:00-09:00', '阅读'), row('09:00-10:00', '学习')], { 阅读: [60, 50], 学习: [60, 50] }],
    ['halves round up', [row('08:00-09:00', '学习'), row('09:00-16:00', '休息')], { 学习: [60, 13], 休息: [420, 88] }],
    ['nothing counted', [row('21:00', '休息')], {}],
  ];
  for (const [name, rows, expected] of cases) {
    it(name, () => assert.deepEqual(shareMap(headerShares(rows)), expected));
  }

  it('an empty type counts as 休息 and is in the total', () => {
    const shares = shareMap(headerShares([...sampleList('schedule'), row('09:00-10:00', '')]));
    assert.deepEqual(shares['休息'], [240, 36]);
    assert.equal(Object.values(shares).reduce((sum, [m]) => sum + m, 0), 670);
  });

  it('damaged rows are skipped, not thrown on', () => {
    const rows = [null, 5, 'x', [], { time: 930 }, { time: null, type: '学习' }, { time: '08:00-09:00', type: 7 }];
    assert.deepEqual(shareMap(headerShares(rows)), { 休息: [60, 100] });
    for (const value of [null, undefined, {}, 'abc']) assert.deepEqual(headerShares(value), []);
  });
});

describe('category summary (strict rule)', () => {
  const percents = (rows) => strictShares(rows).map((s) => [s.category, s.minutes, s.percent]);

  it('the sample routine agrees with the header', () => {
    assert.deepEqual(percents(sampleList('schedule')), [['学习', 210, 34], ['运动', 60, 10], ['娱乐', 160, 26], ['休息', 180, 30]]);
  });

  const cases = [
    ['across midnight', [row('22:00-06:00', '休息')], [0, 0, 0, 100]],
    ['equal ends count nothing', [row('08:00-08:00', '学习')], [0, 0, 0, 0]],
    ['one-digit hours accepted', [row('7:30-8:00', '学习')], [100, 0, 0, 0]],
    ['empty and unknown types skipped', [row('08:00-09:00', ''), row('09:00-10:00', '阅读'), row('10:00-11:00', '运动')], [0, 100, 0, 0]],
    ['damaged rows skipped', [null, 3, { time: 5, type: '学习' }, row('08:00-09:00', '娱乐')], [0, 0, 100, 0]],
  ];
  for (const [name, rows, expected] of cases) {
    it(name, () => assert.deepEqual(strictShares(rows).map((s) => s.percent), expected));
  }

  it('the new empty-type row changes nothing here', () => {
    assert.deepEqual(percents([...sampleList('schedule'), row('09:00-10:00', '')]), percents(sampleList('schedule')));
  });

  it('rounded percentages may add up to 101 or 99', () => {
    const halves = [row('08:00-08:01', '学习'), row('08:01-08:02', '运动'), row('08:02-11:20', '休息')];
    // 0.5 / 0.5 / 99 of 200 minutes: both halves round up
    assert.deepEqual(strictShares(halves).map((s) => s.percent), [1, 1, 0, 99]);
    const thirds = [row('08:00-08:10', '学习'), row('08:10-08:20', '运动'), row('08:20-08:30', '休息')];
    assert.deepEqual(strictShares(thirds).map((s) => s.percent), [33, 33, 0, 33]);
  });

  it('markup: a segment per category above 0, a chip for all four, bar first', () => {
    const text = markup(categorySummary(sampleList('schedule')));
    assert.match(text, /^<div class="cat-summary"><div class="cat-bar">/);
    const segments = [...text.matchAll(/<div class="cat-seg" style="width:(\d+)%;background:(#\w+)" title="([^"]+)">/g)];
    assert.deepEqual(segments.map((m) => [m[1], m[2], m[3]]), [
      ['34', '#2563eb', '学习 34%'], ['10', '#059669', '运动 10%'], ['26', '#06b6d4', '娱乐 26%'], ['30', '#7c3aed', '休息 30%'],
    ]);
    const chips = [...text.matchAll(/<span class="cat-chip"><i style="background:(#\w+)"><\/i>([^<]+)<\/span>/g)];
    assert.deepEqual(chips.map((m) => m[2]), ['学习 34%', '运动 10%', '娱乐 26%', '休息 30%']);
  });

  it('markup with nothing counted: empty bar, four chips at 0 %', () => {
    const text = markup(categorySummary([row('08:00-08:00', '学习')]));
    assert.match(text, /<div class="cat-bar"><\/div>/);
    assert.equal(text.match(/cat-chip/g).length, 4);
    assert.equal(text.match(/ 0%/g).length, 4);
  });

  it('the summary is the same markup on its own and inside a template', () => {
    const summary = categorySummary(sampleList('schedule'));
    assert.equal(markup(html`<section>${summary}</section>`), `<section>${markup(summary)}</section>`);
  });
});
