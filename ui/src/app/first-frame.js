// The page marks in its performance timeline when the first frame after its
// start-up has been rendered, the one that shows the today tab with the
// records in it, as `first-frame`. The benchmarks read it; the paint timing's
// first contentful paint cannot tell it, since a browser may paint the
// document before the page script has run.
//
// A message and a timer posted at the frame's start both arrive only once its
// rendering is done, and the first of them sets the mark. The start of the
// next frame would come later than the frame itself by a whole refresh, and
// in the desktop window by whatever runs in between too (the hidden tabs laid
// out just after the first frame), while the frame is on screen already.

/** Start-up step: the mark is set once the first frame has been rendered. */
export function markFirstFrame() {
  requestAnimationFrame(() => {
    let marked = false;
    const mark = () => {
      if (marked) return;
      marked = true;
      performance.mark('first-frame');
    };
    const channel = new MessageChannel();
    channel.port1.onmessage = mark;
    channel.port2.postMessage(null);
    setTimeout(mark);
  });
}
