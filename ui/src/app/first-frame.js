// The page marks in its performance timeline when the first frame after its
// start-up has been drawn, the one that shows the today tab with the records
// in it, as `first-frame`: the start of the frame after it. The benchmarks
// read it; the paint timing's first contentful paint cannot tell it, since a
// browser may paint the document before the page script has run.

/** Start-up step: the mark is set once the first frame has been drawn. */
export function markFirstFrame() {
  requestAnimationFrame(() => requestAnimationFrame(() => performance.mark('first-frame')));
}
