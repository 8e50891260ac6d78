// The cards' drop shadow as a picture the style sheet stretches around each
// card (a nine-slice border image), instead of a blurred `box-shadow`.
//
// Why: with hardware acceleration off, WebKitGTK blurs every box shadow again
// at each paint on the processor, and the tall cards' shadows were most of
// the time a tab switch or a 🔔 took to show in the desktop window (70–130 ms
// of it). A picture is only copied. The picture is worked out here the way a
// browser draws the shadow, so the page looks the same.
//
// The shadow is two black layers under a card with rounded corners; CSS blurs
// a layer with a Gaussian whose standard deviation is half its blur radius,
// and draws it only outside the card's border box. The picture is a card of
// CORNER * 2 + 1 pixels each way with the shadow around it: the corner slices
// hold everything that depends on the corners, and the one row and column
// between them are the same all along a card's edge, so the page stretches
// them. `OUTSET` is how far the shadow reaches past the card on each side.
import { crc32, deflateSync } from 'node:zlib';

const CARD_SHADOW = Object.freeze({
  radius: 16,
  /** Top of the list is drawn on top, as in CSS. */
  layers: Object.freeze([
    Object.freeze({ offsetY: 4, blur: 14, alpha: 0.06 }),
    Object.freeze({ offsetY: 1, blur: 3, alpha: 0.04 }),
  ]),
});

/** Pixels of the card in each corner slice: the corner's curve and the reach of the blur along the edge. */
export const CORNER = 24;
/** Pixels the shadow reaches past the card's border box (top, right, bottom, left). */
export const OUTSET = Object.freeze({ top: 14, right: 18, bottom: 22, left: 18 });

const SUBSAMPLES = 4;

/** How much of pixel (x, y) a rounded rectangle covers, 0–1. */
function roundedRectCoverage(x, y, rect, radius) {
  let inside = 0;
  for (let i = 0; i < SUBSAMPLES; i++) {
    for (let j = 0; j < SUBSAMPLES; j++) {
      const px = x + (i + 0.5) / SUBSAMPLES;
      const py = y + (j + 0.5) / SUBSAMPLES;
      if (px < rect.left || px > rect.right || py < rect.top || py > rect.bottom) continue;
      const cx = Math.min(Math.max(px, rect.left + radius), rect.right - radius);
      const cy = Math.min(Math.max(py, rect.top + radius), rect.bottom - radius);
      if ((px - cx) ** 2 + (py - cy) ** 2 <= radius * radius) inside++;
    }
  }
  return inside / SUBSAMPLES ** 2;
}

function gaussianKernel(sigma) {
  const reach = Math.ceil(sigma * 3);
  const weights = Array.from({ length: reach * 2 + 1 }, (_, i) => Math.exp(-((i - reach) ** 2) / (2 * sigma * sigma)));
  const sum = weights.reduce((a, b) => a + b, 0);
  return { reach, weights: weights.map((w) => w / sum) };
}

/** Blurs a width × height map of values with a Gaussian, one direction at a time. */
function blur(values, width, height, sigma) {
  if (sigma === 0) return values;
  const { reach, weights } = gaussianKernel(sigma);
  const pass = (input, step, along, across) => {
    const output = new Float64Array(input.length);
    for (let a = 0; a < across; a++) {
      for (let b = 0; b < along; b++) {
        let sum = 0;
        for (let k = -reach; k <= reach; k++) {
          const at = b + k;
          if (at >= 0 && at < along) sum += input[step(a, at)] * weights[k + reach];
        }
        output[step(a, b)] = sum;
      }
    }
    return output;
  };
  const rows = pass(values, (row, x) => row * width + x, width, height);
  return pass(rows, (column, y) => y * width + column, height, width);
}

/**
 * The shadow's opacity around a card of `cardWidth` × `cardHeight` placed
 * `margin` pixels in from every side of the map: a Float64Array, row by row.
 */
function shadowAlpha(cardWidth, cardHeight, margin) {
  const width = cardWidth + margin * 2;
  const height = cardHeight + margin * 2;
  const card = { left: margin, top: margin, right: margin + cardWidth, bottom: margin + cardHeight };
  const coverage = (rect) => {
    const map = new Float64Array(width * height);
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) map[y * width + x] = roundedRectCoverage(x, y, rect, CARD_SHADOW.radius);
    }
    return map;
  };
  const cardCoverage = coverage(card);
  const alpha = new Float64Array(width * height);
  for (const layer of [...CARD_SHADOW.layers].reverse()) {
    const shape = coverage({ ...card, top: card.top + layer.offsetY, bottom: card.bottom + layer.offsetY });
    const blurred = blur(shape, width, height, layer.blur / 2);
    for (let i = 0; i < alpha.length; i++) {
      const a = blurred[i] * layer.alpha;
      alpha[i] = a + alpha[i] * (1 - a);
    }
  }
  for (let i = 0; i < alpha.length; i++) alpha[i] *= 1 - cardCoverage[i];
  return { alpha, width, height };
}

const toByte = (value) => Math.round(value * 255);

/** A PNG file of 8-bit grey-and-alpha pixels, black with the given opacities. */
function encodePng(alpha, width, height) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const check = Buffer.alloc(4);
    check.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, check]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 4, 0, 0, 0], 8); // 8 bits, grey with alpha, no interlace
  const rows = Buffer.alloc(height * (1 + width * 2));
  for (let y = 0; y < height; y++) {
    const start = y * (1 + width * 2);
    for (let x = 0; x < width; x++) rows[start + 1 + x * 2 + 1] = toByte(alpha[y * width + x]);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/**
 * The picture's opacities: the card's corner slices and the outset around
 * them. Throws when the corners or the outset are too small for the shadow,
 * that is when a larger card's shadow is not what stretching the picture
 * gives, to within one step of opacity.
 */
export function cardShadowPixels({ corner = CORNER, outset = OUTSET } = {}) {
  const side = corner * 2 + 1;
  const margin = Math.max(...Object.values(outset)) + 10;
  const width = outset.left + side + outset.right;
  const height = outset.top + side + outset.bottom;
  // Where a card pixel's shadow comes from in the picture, on one axis.
  const inPicture = (offset, size) => {
    if (offset < corner) return offset;
    if (offset >= size - corner) return offset - (size - side);
    return corner;
  };
  const alpha = new Float64Array(width * height);
  for (const [cardWidth, cardHeight] of [[side, side], [side + 37, side + 23]]) {
    const map = shadowAlpha(cardWidth, cardHeight, margin);
    for (let y = -margin; y < cardHeight + margin; y++) {
      for (let x = -margin; x < cardWidth + margin; x++) {
        const value = map.alpha[(y + margin) * map.width + x + margin];
        const px = inPicture(x, cardWidth) + outset.left;
        const py = inPicture(y, cardHeight) + outset.top;
        if (px < 0 || px >= width || py < 0 || py >= height) {
          if (toByte(value) !== 0) throw new Error(`the card shadow reaches past its outset at (${x}, ${y})`);
        } else if (cardWidth === side) {
          alpha[py * width + px] = value;
        } else if (Math.abs(toByte(value) - toByte(alpha[py * width + px])) > 1) {
          throw new Error(`the card shadow's corners are too small at (${x}, ${y})`);
        }
      }
    }
  }
  return { alpha, width, height };
}

/** The PNG file of the cards' shadow. */
export function cardShadowPng() {
  const { alpha, width, height } = cardShadowPixels();
  return encodePng(alpha, width, height);
}
