// Which rows of a long list are drawn: those in view with a margin, from the
// top when the list's place is not known, and a new range only once the view
// has moved past half the margin.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { RowHeights, WHOLE_UP_TO, rowsFromTop, rowsNearView, rowsToFollow } from '../../ui/src/rules/rows-in-view.js';

// 500 rows of 50 px in a view of 1,000 px: 20 rows in view, a margin of 20.
const LIST = { count: 500, heights: new RowHeights(500, 50), viewHeight: 1000 };

describe('rows near the view', () => {
  it('covers the view and a margin on each side, clamped to the list', () => {
    const cases = [
      { what: 'list starting at the top of the view', top: 0, range: { first: 0, last: 40 } },
      { what: 'list starting below the view', top: 1500, range: { first: 0, last: 10 } },
      { what: 'list far below the view: its first row', top: 5000, range: { first: 0, last: 1 } },
      { what: 'scrolled 200 rows into the list', top: -10000, range: { first: 180, last: 240 } },
      { what: 'part of a row counts', top: -10025, range: { first: 180, last: 241 } },
      { what: 'the end of the list', top: -24500, range: { first: 470, last: 500 } },
      { what: 'scrolled past the list: its last row', top: -40000, range: { first: 499, last: 500 } },
    ];
    for (const { what, top, range } of cases) assert.deepEqual(rowsNearView({ ...LIST, top }, LIST.viewHeight), range, what);
  });

  it('draws lists of up to WHOLE_UP_TO rows whole, wherever they are', () => {
    for (const where of [{ top: 0 }, { top: 99999 }, { top: -99999 }]) {
      assert.deepEqual(rowsNearView({ ...LIST, count: WHOLE_UP_TO, ...where }, 1000), { first: 0, last: WHOLE_UP_TO });
      assert.deepEqual(rowsToFollow({ first: 0, last: 0 }, { ...LIST, count: WHOLE_UP_TO, ...where }), { first: 0, last: WHOLE_UP_TO });
    }
    assert.deepEqual(rowsFromTop({ ...LIST, count: 7 }), { first: 0, last: 7 });
  });

  it('from the top: two views of rows, or the whole of a shorter list', () => {
    assert.deepEqual(rowsFromTop(LIST), { first: 0, last: 40 });
    assert.deepEqual(rowsFromTop({ ...LIST, count: 61, heights: new RowHeights(61, 10) }), { first: 0, last: 61 });
  });

  it('from the top of a page where the list began at pageTop when last shown: the rows near the view', () => {
    const cases = [
      { what: 'at the top of the page', pageTop: 0, range: { first: 0, last: 40 } },
      { what: 'a little way down', pageTop: 300, range: { first: 0, last: 34 } },
      { what: 'below the view', pageTop: 1500, range: { first: 0, last: 10 } },
      { what: 'far down the page: its first row alone', pageTop: 6000, range: { first: 0, last: 1 } },
    ];
    for (const { what, pageTop, range } of cases) assert.deepEqual(rowsFromTop({ ...LIST, pageTop }), range, what);
    assert.deepEqual(rowsFromTop({ ...LIST, count: WHOLE_UP_TO, pageTop: 6000 }), { first: 0, last: WHOLE_UP_TO });
  });

  it('keeps the drawn rows while they reach half a view beyond it, then moves a whole view beyond', () => {
    const drawn = { first: 180, last: 240 };
    assert.equal(rowsToFollow(drawn, { ...LIST, top: -10000 }), null);
    assert.equal(rowsToFollow(drawn, { ...LIST, top: -10500 }), null, 'half a view down: the margin below is still half a view');
    assert.deepEqual(rowsToFollow(drawn, { ...LIST, top: -10550 }), { first: 191, last: 251 });
    assert.deepEqual(rowsToFollow(drawn, { ...LIST, top: -9450 }), { first: 169, last: 229 });
    assert.deepEqual(rowsToFollow(drawn, { ...LIST, top: 0 }), { first: 0, last: 40 }, 'a jump to the top');
    assert.equal(rowsToFollow({ first: 470, last: 500 }, { ...LIST, top: -24500 }), null, 'the end of the list needs no margin beyond it');
  });
});

describe('rows of different heights', () => {
  // Rows 100 to 109 were seen at 150 px (their text wrapped): 1,000 px more
  // than the assumed 50 px each, so every row after them begins 1,000 px lower.
  const heights = new RowHeights(500, 50);
  for (let position = 100; position < 110; position++) heights.learn(position, 150);
  const list = { ...LIST, heights };

  it('places each row after the rows above it', () => {
    const cases = [
      { position: 0, offset: 0 },
      { position: 100, offset: 5000 },
      { position: 105, offset: 5750 },
      { position: 110, offset: 6500 },
      { position: 500, offset: 26000, what: "the list's height" },
    ];
    for (const { position, offset, what } of cases) assert.equal(heights.offsetOf(position), offset, what ?? `row ${position}`);
    const positions = [
      { offset: 5000, position: 100 },
      { offset: 5075, position: 100.5 },
      { offset: 6500, position: 110 },
      { offset: 6525, position: 110.5 },
      { offset: 27000, position: 520, what: 'beyond the end, at the assumed height' },
      { offset: -100, position: -2, what: 'above the top, at the assumed height' },
    ];
    for (const { offset, position, what } of positions) assert.equal(heights.positionAt(offset), position, what ?? `offset ${offset}`);
  });

  it('draws the rows near the view by where they really are', () => {
    assert.deepEqual(rowsNearView({ ...list, top: -5750 }, 1000), { first: 95, last: 135 }, 'in the tall rows');
    assert.deepEqual(rowsNearView({ ...list, top: -11000 }, 1000), { first: 180, last: 240 }, 'past them: the rows an even list has 1,000 px higher');
    assert.deepEqual(rowsFromTop({ ...list, viewHeight: 3000 }), { first: 0, last: 107 }, 'from the top, into them');
  });

  it('learns a height once: the same height again changes nothing, a row outside the list is not learnt', () => {
    const some = new RowHeights(3, 10);
    some.learn(1, 10);
    some.learn(3, 99);
    some.learn(-1, 99);
    assert.equal(some.learnt.size, 0);
    some.learn(1, 30);
    assert.deepEqual([0, 1, 2, 3].map((position) => some.offsetOf(position)), [0, 10, 40, 50]);
  });

  it('keeps what it learnt when the list gets shorter or longer: the rows before a change stay where they were', () => {
    for (const count of [120, 105, 520]) {
      const resized = heights.forCount(count);
      assert.equal(resized.count, count);
      assert.equal(resized.offsetOf(100), 5000, `${count} rows: row 100`);
      assert.equal(resized.offsetOf(count), count * 50 + 100 * (Math.min(count, 110) - 100), `${count} rows: the list's height`);
    }
    assert.equal(heights.count, 500, 'the heights it came from are left as they were');
  });
});
