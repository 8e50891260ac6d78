// The pomodoro state machine driven by node's mock timers: ticks are counted,
// phases end with a blocking message while 00:01 still shows, and nothing
// starts on its own.
import { describe, it, beforeEach, afterEach, mock } from 'node:test';
import assert from 'node:assert/strict';
import {
  formatRemain,
  renderPomodoro,
  startPomodoro,
  pausePomodoro,
  resetPomodoro,
  pomodoroState,
} from '../../ui/src/views/pomodoro.js';

// Just enough of a document for the timer: the display, the mode line and the
// two buttons whose enabled state the machine sets.
let elements;
let alerts;
function fakePage() {
  elements = {
    timerDisplay: { textContent: '25:00' },
    timerMode: { textContent: '📚 学习时间（25分钟）' },
    timerStart: { disabled: false },
    timerPause: { disabled: true },
  };
  alerts = [];
  globalThis.document = { getElementById: (id) => elements[id] ?? null };
  globalThis.alert = (message) => alerts.push({ message, shown: elements.timerDisplay.textContent });
}

const shown = () => [elements.timerDisplay.textContent, elements.timerMode.textContent];
const buttons = () => ({ start: !elements.timerStart.disabled, pause: !elements.timerPause.disabled });

describe('time format', () => {
  for (const [seconds, text] of [
    [1500, '25:00'],
    [1410, '23:30'],
    [300, '05:00'],
    [299, '04:59'],
    [61, '01:01'],
    [1, '00:01'],
  ]) {
    it(`${seconds} s → ${text}`, () => assert.equal(formatRemain(seconds), text));
  }
});

describe('pomodoro state machine', () => {
  beforeEach(() => {
    mock.timers.enable({ apis: ['setInterval'] });
    fakePage();
    resetPomodoro();
  });
  afterEach(() => {
    resetPomodoro();
    mock.timers.reset();
    delete globalThis.document;
    delete globalThis.alert;
  });

  it('the start-up render replaces the document mode line', () => {
    fakePage();
    renderPomodoro();
    assert.deepEqual(shown(), ['25:00', '📚 专注时间（25分钟）']);
  });

  it('start does not redraw; each tick counts one second; pause holds; start continues', () => {
    elements.timerDisplay.textContent = 'untouched';
    startPomodoro();
    assert.equal(elements.timerDisplay.textContent, 'untouched');
    assert.deepEqual(buttons(), { start: false, pause: true });
    mock.timers.tick(90000);
    assert.equal(shown()[0], '23:30');
    pausePomodoro();
    assert.deepEqual(buttons(), { start: true, pause: false });
    mock.timers.tick(60000);
    assert.equal(shown()[0], '23:30');
    startPomodoro();
    mock.timers.tick(1000);
    assert.equal(shown()[0], '23:29');
  });

  it('a second start while running changes nothing', () => {
    startPomodoro();
    startPomodoro();
    mock.timers.tick(1000);
    assert.equal(pomodoroState().remain, 1499);
  });

  it('pausing and resuming faster than once a second never counts down', () => {
    for (let i = 0; i < 10; i++) {
      startPomodoro();
      mock.timers.tick(900);
      pausePomodoro();
    }
    assert.equal(pomodoroState().remain, 1500);
  });

  it('study ends with the message over 00:01, then 05:00 break, stopped', () => {
    startPomodoro();
    mock.timers.tick(1500 * 1000);
    assert.deepEqual(alerts, [{ message: '🎉 太棒了！25分钟学习完成！休息5分钟吧～', shown: '00:01' }]);
    assert.deepEqual(shown(), ['05:00', '🧸 休息时间（5分钟）']);
    assert.deepEqual(buttons(), { start: true, pause: false });
    assert.deepEqual(pomodoroState(), { running: false, mode: 'break', remain: 300, ticking: false });
    mock.timers.tick(10000);
    assert.equal(shown()[0], '05:00', 'the break waits for start');
  });

  it('break ends with its message, then 25:00 study, stopped', () => {
    startPomodoro();
    mock.timers.tick(1500 * 1000);
    startPomodoro();
    mock.timers.tick(300 * 1000);
    assert.deepEqual(alerts.at(-1), { message: '☀️ 休息结束！开始下一个番茄吧～', shown: '00:01' });
    assert.deepEqual(shown(), ['25:00', '📚 专注时间（25分钟）']);
    assert.deepEqual(pomodoroState(), { running: false, mode: 'study', remain: 1500, ticking: false });
  });

  it('reset during a running break gives a stopped 25:00 study', () => {
    startPomodoro();
    mock.timers.tick(1500 * 1000);
    startPomodoro();
    mock.timers.tick(42000);
    resetPomodoro();
    assert.deepEqual(shown(), ['25:00', '📚 专注时间（25分钟）']);
    assert.deepEqual(buttons(), { start: true, pause: false });
    mock.timers.tick(5000);
    assert.equal(pomodoroState().remain, 1500);
  });
});
