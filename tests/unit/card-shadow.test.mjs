// The cards' shadow picture: worked out so that stretching it gives a card of
// any size the shadow a browser would blur, and placed by the style sheet with
// the same numbers it was cut with.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { CORNER, OUTSET, cardShadowPixels, cardShadowPng } from '../../scripts/card-shadow.mjs';

const SIDES = ['top', 'right', 'bottom', 'left'];

describe('card shadow picture', () => {
  it('is a PNG of the outset around two corners and one stretched row and column, clear where the card is', () => {
    const png = cardShadowPng();
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    const { alpha, width, height } = cardShadowPixels();
    assert.equal(png.readUInt32BE(16), width);
    assert.equal(png.readUInt32BE(20), height);
    assert.equal(width, OUTSET.left + CORNER * 2 + 1 + OUTSET.right);
    assert.equal(height, OUTSET.top + CORNER * 2 + 1 + OUTSET.bottom);
    const at = (x, y) => alpha[y * width + x];
    // Inside the card nothing; just outside its edge the darkest, more below than above.
    assert.equal(at(OUTSET.left + CORNER, OUTSET.top + CORNER), 0);
    const below = at(OUTSET.left + CORNER, height - OUTSET.bottom);
    const above = at(OUTSET.left + CORNER, OUTSET.top - 1);
    assert.ok(below > above && above > 0, `${below} below, ${above} above`);
    assert.ok(below < 0.1, 'two layers at 6 % and 4 % stay faint');
  });

  const TOO_SMALL = [
    { name: 'corners that cut through the curve', cut: { corner: 8 }, error: /corners are too small/ },
    { name: 'an outset short of the blur below', cut: { outset: { ...OUTSET, bottom: 6 } }, error: /reaches past its outset/ },
    { name: 'an outset short of the blur at the side', cut: { outset: { ...OUTSET, left: 5 } }, error: /reaches past its outset/ },
  ];
  for (const { name, cut, error } of TOO_SMALL) {
    it(`refuses ${name}`, () => assert.throws(() => cardShadowPixels(cut), error));
  }

  it('is placed by the style sheet with the numbers it was cut with', () => {
    const sheet = readFileSync(new URL('../../ui/styles/layout.css', import.meta.url), 'utf8');
    const rule = /\.card::before \{([^}]*)\}/.exec(sheet)?.[1] ?? '';
    const value = (property) => new RegExp(`\\n\\s*${property}: ([^;]*);`).exec(rule)?.[1];
    // The box starts at the card's padding box: one pixel of border, then the outset.
    assert.equal(value('inset'), SIDES.map((side) => `-${OUTSET[side] + 1}px`).join(' '));
    assert.equal(value('border-width'), SIDES.map((side) => `${OUTSET[side] + CORNER}px`).join(' '));
    assert.equal(value('border-image'), `url(card-shadow.png) ${SIDES.map((side) => OUTSET[side] + CORNER).join(' ')}`);
    assert.match(sheet, /\.card \{[^}]*border: 1px solid/);
  });
});
