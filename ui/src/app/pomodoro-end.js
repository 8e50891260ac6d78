// The end of a pomodoro phase: the page's blocking message everywhere, and in
// the desktop host a desktop notification with the same words as well, so a
// child working in another window, or with this one covered, learns it.
import { isDesktopHost } from '../lib/host.js';
import { showNotification } from '../lib/announce.js';
import { bindPomodoro } from '../views/pomodoro.js';

const NOTIFICATION_TITLE = '🍅 番茄钟';

/** Start-up step: the timer's buttons and the end-of-phase notification. */
export function bindPomodoroTimer() {
  bindPomodoro(isDesktopHost() ? { onPhaseEnd: (message) => showNotification(NOTIFICATION_TITLE, message) } : {});
}
