// The 25/5-minute pomodoro timer of the timer tab. One phase runs at a time and
// every phase is started by hand. The countdown counts one-second ticks and
// never reads the clock: when the web view runs timers late (a hidden or
// minimised window) the countdown falls behind by as much, and nothing catches
// it up. Nothing is stored; a reload starts a fresh study phase.
import { pad2 } from '../lib/calendar.js';

const PHASES = {
  study: { seconds: 25 * 60, line: '📚 专注时间（25分钟）' },
  break: { seconds: 5 * 60, line: '🧸 休息时间（5分钟）' },
};

const STUDY_DONE = '🎉 太棒了！25分钟学习完成！休息5分钟吧～';
const BREAK_DONE = '☀️ 休息结束！开始下一个番茄吧～';

/** @type {{ running: boolean, mode: 'study' | 'break', remain: number, interval: ReturnType<typeof setInterval> | null }} */
const timer = { running: false, mode: 'study', remain: PHASES.study.seconds, interval: null };

// Told the end-of-phase message before it is shown (see bindPomodoro).
/** @type {(message: string) => void} */
let onPhaseEnd = () => {};

/** Seconds left as mm:ss: 1500 → 25:00, 299 → 04:59, 1 → 00:01. */
export function formatRemain(seconds) {
  return `${pad2(Math.floor(seconds / 60))}:${pad2(seconds % 60)}`;
}

/** The mode line of a phase. */
export function phaseLine(mode) {
  return (PHASES[mode] ?? PHASES.study).line;
}

/** A copy of the timer's state, for tests and diagnostics. */
export function pomodoroState() {
  return { running: timer.running, mode: timer.mode, remain: timer.remain, ticking: timer.interval !== null };
}

export function renderPomodoro() {
  const display = document.getElementById('timerDisplay');
  const mode = document.getElementById('timerMode');
  if (display) display.textContent = formatRemain(timer.remain);
  if (mode) mode.textContent = phaseLine(timer.mode);
}

/** @param {boolean} running */
function setButtons(running) {
  const start = /** @type {HTMLButtonElement | null} */ (document.getElementById('timerStart'));
  const pause = /** @type {HTMLButtonElement | null} */ (document.getElementById('timerPause'));
  if (start) start.disabled = running;
  if (pause) pause.disabled = !running;
}

function stop() {
  timer.running = false;
  if (timer.interval !== null) clearInterval(timer.interval);
  timer.interval = null;
  setButtons(false);
}

/** Starts or resumes the phase. Nothing is redrawn: the first change on screen
 *  comes with the first tick, a second later. */
export function startPomodoro() {
  if (timer.running) return;
  timer.running = true;
  setButtons(true);
  timer.interval = setInterval(pomodoroTick, 1000);
}

/** Stops the countdown where it is. The part of a second already passed is
 *  lost, so pausing and resuming faster than once a second never counts down. */
export function pausePomodoro() {
  stop();
}

export function resetPomodoro() {
  stop();
  timer.mode = 'study';
  timer.remain = PHASES.study.seconds;
  renderPomodoro();
}

/** One second of countdown. At the end of a phase the next phase is set up,
 *  stopped, and announced with a blocking message while the display still shows
 *  00:01; the display moves on once the message has been dismissed. */
export function pomodoroTick() {
  if (!timer.running) return;
  timer.remain -= 1;
  if (timer.remain <= 0) {
    stop();
    const message = timer.mode === 'study' ? STUDY_DONE : BREAK_DONE;
    timer.mode = timer.mode === 'study' ? 'break' : 'study';
    timer.remain = PHASES[timer.mode].seconds;
    // Told first: the message blocks the page until it is dismissed.
    onPhaseEnd(message);
    alert(message);
  }
  renderPomodoro();
}

/**
 * The timer's buttons; `onPhaseEnd` is told the end-of-phase message as the
 * message comes up.
 * @param {{ onPhaseEnd?: (message: string) => void }} [hooks]
 */
export function bindPomodoro({ onPhaseEnd: told = () => {} } = {}) {
  onPhaseEnd = told;
  document.getElementById('timerStart')?.addEventListener('click', startPomodoro);
  document.getElementById('timerPause')?.addEventListener('click', pausePomodoro);
  document.getElementById('timerReset')?.addEventListener('click', resetPomodoro);
}
