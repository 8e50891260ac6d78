// The global error logger: every error that escapes a handler or a promise is
// written to the console with one fixed prefix, and the page keeps running
// (the browser already carries on with the next event after an uncaught error).
const PREFIX = 'GLOBAL_ERR_STACK: ';
let installed = false;

function describe(error, fallback) {
  if (error && typeof error === 'object') {
    if (error.stack) return String(error.stack);
    if (error.message) return String(error.message);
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
