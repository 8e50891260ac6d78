// The global error logger: every error that escapes a handler or a promise is
// written to the console with one fixed prefix, and the page keeps running
// (the browser already carries on with the next event after an uncaught error).
const PREFIX = 'GLOBAL_ERR_STACK: ';
let installed = false;

/**
 * @param {unknown} error
 * @param {unknown} fallback
 */
function describe(error, fallback) {
  if (error && typeof error === 'object') {
    const { stack, message } = /** @type {{ stack?: unknown, message?: unknown }} */ (error);
    if (stack) return String(stack);
    if (message) return String(message);
  }
  if (error !== undefined && error !== null && error !== '') return String(error);
  return String(fallback ?? '');
}

export function installErrorLogger() {
  if (installed) return;
  installed = true;
  window.addEventListener('error', (event) => {
    try {
      console.error(PREFIX + describe(event.error, event.message));
    } catch {
      // The logger must never become a second error.
    }
  });
  window.addEventListener('unhandledrejection', (event) => {
    try {
      console.error(PREFIX + describe(event.reason, 'unhandled rejection'));
    } catch {
      // As above.
    }
  });
}
