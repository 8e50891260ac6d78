// The pomodoro timer in the browser on Playwright's fake clock. The end-of-phase
// message blocks the page, so a wrapper around alert notes what the display
// showed while the message was open.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, answerDialogs } from '../lib/app.mjs';

function noteAlerts() {
  window.__alerts = [];
  const original = window.alert.bind(window);
  window.alert = (message) => {
    const display = document.getElementById('timerDisplay');
    window.__alerts.push({ message: String(message), shown: display ? display.textContent : null });
    return original(message);
  };
}

describe('pomodoro timer', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  // An installed clock still moves with real time; pausing it a minute ahead
  // (well clear of the time the page took to load) leaves every second of the
  // countdown to runFor.
  async function openTimer() {
    const page = await app.open({ storage: { qingchuan_profile_v1: { name: '小雨' } }, init: noteAlerts });
    const loaded = await page.evaluate(() => Date.now());
    await page.clock.pauseAt(loaded + 60000);
    await page.click('.nav-btn[data-tab="timer"]');
    return page;
  }

  const display = (page) => page.textContent('#timerDisplay');
  const modeLine = (page) => page.textContent('#timerMode');
  const enabled = async (page) => ({
    start: await page.isEnabled('#timerStart'),
    pause: await page.isEnabled('#timerPause'),
  });

  async function finish(page) {
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }

  it('starts as a stopped study phase, with a disabled pause at half opacity', async () => {
    const page = await openTimer();
    assert.equal(await display(page), '25:00');
    assert.equal(await modeLine(page), '📚 专注时间（25分钟）');
    assert.deepEqual(await enabled(page), { start: true, pause: false });
    assert.equal(await page.locator('#timerPause').evaluate((el) => getComputedStyle(el).opacity), '0.5');
    await finish(page);
  });

  it('counts 90 s down to 23:30; pause keeps it; start continues from there', async () => {
    const page = await openTimer();
    await page.click('#timerStart');
    assert.deepEqual(await enabled(page), { start: false, pause: true });
    await page.clock.runFor(90000);
    assert.equal(await display(page), '23:30');
    await page.click('#timerPause');
    assert.deepEqual(await enabled(page), { start: true, pause: false });
    await page.clock.runFor(30000);
    assert.equal(await display(page), '23:30');
    await page.click('#timerStart');
    await page.clock.runFor(1000);
    assert.equal(await display(page), '23:29');
    await finish(page);
  });

  it('keeps counting while another tab is shown', async () => {
    const page = await openTimer();
    await page.click('#timerStart');
    await page.click('.nav-btn[data-tab="today"]');
    await page.clock.runFor(60000);
    await page.click('.nav-btn[data-tab="timer"]');
    assert.equal(await display(page), '24:00');
    await finish(page);
  });

  it('ends study with the message over 00:01, then shows a stopped 05:00 break', async () => {
    const page = await openTimer();
    const messages = answerDialogs(page);
    await page.click('#timerStart');
    await page.clock.runFor(1500 * 1000);
    assert.deepEqual(messages, ['🎉 太棒了！25分钟学习完成！休息5分钟吧～']);
    assert.deepEqual(await page.evaluate(() => window.__alerts), [
      { message: '🎉 太棒了！25分钟学习完成！休息5分钟吧～', shown: '00:01' },
    ]);
    assert.equal(await display(page), '05:00');
    assert.equal(await modeLine(page), '🧸 休息时间（5分钟）');
    assert.deepEqual(await enabled(page), { start: true, pause: false });
    await page.clock.runFor(5000);
    assert.equal(await display(page), '05:00');
    await finish(page);
  });

  it('ends a break with its message, then a stopped 25:00 study', async () => {
    const page = await openTimer();
    const messages = answerDialogs(page);
    await page.click('#timerStart');
    await page.clock.runFor(1500 * 1000);
    await page.click('#timerStart');
    await page.clock.runFor(300 * 1000);
    assert.deepEqual(messages.at(-1), '☀️ 休息结束！开始下一个番茄吧～');
    assert.deepEqual((await page.evaluate(() => window.__alerts)).at(-1).shown, '00:01');
    assert.equal(await display(page), '25:00');
    assert.equal(await modeLine(page), '📚 专注时间（25分钟）');
    assert.deepEqual(await enabled(page), { start: true, pause: false });
    await finish(page);
  });

  it('reset during a running break gives a stopped 25:00 study', async () => {
    const page = await openTimer();
    answerDialogs(page);
    await page.click('#timerStart');
    await page.clock.runFor(1500 * 1000);
    await page.click('#timerStart');
    await page.clock.runFor(20000);
    assert.equal(await display(page), '04:40');
    await page.click('#timerReset');
    assert.equal(await display(page), '25:00');
    assert.equal(await modeLine(page), '📚 专注时间（25分钟）');
    assert.deepEqual(await enabled(page), { start: true, pause: false });
    await page.clock.runFor(3000);
    assert.equal(await display(page), '25:00');
    await finish(page);
  });

  // A notification recorder that notes, in one list with the messages, what
  // the page announced and in which order.
  function noteNotifications(desktop) {
    window.__told = [];
    class RecordingNotification {
      static permission = 'granted';
      static requestPermission = () => Promise.resolve('granted');
      constructor(title, options) {
        window.__told.push(['notification', title, options.body]);
      }
    }
    Object.defineProperty(window, 'Notification', { value: RecordingNotification, configurable: true, writable: true });
    const original = window.alert.bind(window);
    window.alert = (message) => {
      window.__told.push(['message', message]);
      return original(message);
    };
    if (desktop) {
      window.qingchuanHost = { invoke: () => Promise.resolve(null), answer: () => {}, reminders: { hostDelivers: true } };
    }
  }

  for (const [where, desktop, told] of [
    ['in the desktop host each phase end is a desktop notification too, sent before the message', true, [
      ['notification', '🍅 番茄钟', '🎉 太棒了！25分钟学习完成！休息5分钟吧～'],
      ['message', '🎉 太棒了！25分钟学习完成！休息5分钟吧～'],
      ['notification', '🍅 番茄钟', '☀️ 休息结束！开始下一个番茄吧～'],
      ['message', '☀️ 休息结束！开始下一个番茄吧～'],
    ]],
    ['in a browser a phase end is the message alone', false, [
      ['message', '🎉 太棒了！25分钟学习完成！休息5分钟吧～'],
      ['message', '☀️ 休息结束！开始下一个番茄吧～'],
    ]],
  ]) {
    it(where, async () => {
      // No alarms: in a browser the page's own reminders would be notifications too.
      const storage = { qingchuan_profile_v1: { name: '小雨' }, qingchuan_alarms_v1: [] };
      const page = await app.open({ storage, init: `(${noteNotifications})(${desktop})` });
      await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 60000);
      await page.click('.nav-btn[data-tab="timer"]');
      answerDialogs(page);
      await page.click('#timerStart');
      await page.clock.runFor(1500 * 1000);
      await page.click('#timerStart');
      await page.clock.runFor(300 * 1000);
      assert.deepEqual(await page.evaluate(() => window.__told), told);
      await finish(page);
    });
  }

  it('a reload loses a running phase', async () => {
    const page = await openTimer();
    await page.click('#timerStart');
    await page.clock.runFor(10000);
    await page.reload();
    await page.waitForFunction(() => document.getElementById('timerMode').textContent.startsWith('📚 专注'));
    assert.equal(await display(page), '25:00');
    assert.equal(await modeLine(page), '📚 专注时间（25分钟）');
    assert.deepEqual(await enabled(page), { start: true, pause: false });
    await finish(page);
  });
});
