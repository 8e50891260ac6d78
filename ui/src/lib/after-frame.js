// Work that waits for the browser to have drawn a given element's frame.

/**
 * Runs `then` once the browser has drawn the frame that shows `element`: an
 * intersection observer's first notice is sent when that frame is rendered,
 * and a message posted then arrives after it (in WebKit the notice may come
 * before the frame is handed on to the screen). Neither waits for the page's
 * timers or its animation frames.
 * @param {Element} element
 * @param {() => void} then
 */
export function afterFrameOf(element, then) {
  const observer = new IntersectionObserver(() => {
    observer.disconnect();
    inNextTask(then);
  });
  observer.observe(element);
}

/**
 * Runs `then` in a task of its own, after what the browser is doing now (a
 * frame it renders included); a message, which no fake clock holds back.
 * @param {() => void} then
 */
export function inNextTask(then) {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => then();
  channel.port2.postMessage(null);
}
