// A small seeded generator (mulberry32), so a run that finds a fault can be
// repeated with the seed it printed.

/** Returns { random, pick, between }: a number in [0, 1), one item of a list,
 *  and a whole number from low to high, all drawn from the seed's sequence. */
export function seededRandom(seed) {
  let state = seed >>> 0;
  const random = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const pick = (list) => list[Math.floor(random() * list.length)];
  const between = (low, high) => low + Math.floor(random() * (high - low + 1));
  return { random, pick, between };
}
