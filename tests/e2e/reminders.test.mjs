// Reminder delivery on the built page with Playwright's fake clock. The page's
// Notification is replaced by a recorder and AudioContext is wrapped, so the
// page's own poller and announcement code run unchanged while the test sees
// each notification, permission request, oscillator and vibration.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, readStorage, zonedTime } from '../lib/app.mjs';

const KEY = 'qingchuan_alarms_v1';
const PROFILE = { qingchuan_profile_v1: { name: '小雨' } };

/** Runs in the page before its own script, on every load. */
function recorder(permission) {
  const events = [];
  window.__events = events;
  class RecordingNotification {
    static get permission() {
      return permission;
    }
    static requestPermission() {
      events.push({ kind: 'request' });
      return Promise.resolve(permission);
    }
    constructor(title, options) {
      events.push({ kind: 'notify', title, body: options && options.body });
    }
  }
  Object.defineProperty(window, 'Notification', { value: RecordingNotification, configurable: true, writable: true });
  const RealAudio = window.AudioContext;
  window.AudioContext = class extends RealAudio {
    constructor(...args) {
      super(...args);
      events.push({ kind: 'audio' });
    }
    createOscillator() {
      const osc = super.createOscillator();
      const ctx = this;
      const beep = { kind: 'beep' };
      const { connect, start, stop } = osc;
      osc.connect = function (target, ...rest) {
        beep.toDestination = target === ctx.destination;
        return connect.call(this, target, ...rest);
      };
      osc.start = function (...rest) {
        Object.assign(beep, { type: osc.type, frequency: osc.frequency.value });
        events.push(beep);
        return start.apply(this, rest);
      };
      osc.stop = function (when) {
        beep.length = Math.round((when - ctx.currentTime) * 1000) / 1000;
        return stop.call(this, when);
      };
      return osc;
    }
  };
  navigator.vibrate = (pattern) => {
    events.push({ kind: 'vibrate', pattern });
    return true;
  };
}

const init = (permission) => `(${recorder})(${JSON.stringify(permission)})`;
const daily = (time, content, fields = {}) => ({ time, content, enabled: true, repeat: 'daily', ...fields });

async function events(page, kind) {
  const all = await page.evaluate(() => window.__events);
  return kind ? all.filter((e) => e.kind === kind) : all;
}

describe('reminder delivery', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  // The page loads five minutes early with the clock running, then the clock
  // stops at `time`, so however long a busy machine takes to load the page,
  // every tick the test looks at is one it runs itself.
  async function open({ alarms, time, permission = 'granted', storage = {} }) {
    const at = zonedTime(time);
    const page = await app.open({ storage: { ...PROFILE, [KEY]: alarms, ...storage }, time: new Date(at.getTime() - 300000), init: init(permission) });
    await page.clock.pauseAt(at);
    return page;
  }

  it('at the minute: one notification with title and body, one 880 Hz sine beep of 0.6 s on the output', async () => {
    const page = await open({ alarms: [daily('10:30', '户外运动')], time: '2026-08-05T10:29:58' });
    await page.clock.runFor(1000);
    assert.deepEqual(await events(page), []);
    await page.clock.runFor(2000);
    assert.deepEqual(await events(page, 'notify'), [{ kind: 'notify', title: '⏰ 户外运动', body: '提醒时间 10:30' }]);
    assert.deepEqual(await events(page, 'beep'), [{ kind: 'beep', toDestination: true, type: 'sine', frequency: 880, length: 0.6 }]);
    await page.clock.runFor(60000);
    assert.equal((await events(page, 'notify')).length, 1);
    assert.equal((await events(page, 'beep')).length, 1);
    assert.equal((await events(page, 'audio')).length, 1);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('two alarms at one minute announce once, for the first in saved order; the shared output is reused', async () => {
    const alarms = [daily('07:30', '起床晨读'), daily('07:30', '喝水'), daily('07:31', '下一分钟')];
    const page = await open({ alarms, time: '2026-08-05T07:29:59' });
    await page.clock.runFor(63000);
    assert.deepEqual((await events(page, 'notify')).map((e) => e.title), ['⏰ 起床晨读', '⏰ 下一分钟']);
    assert.equal((await events(page, 'beep')).length, 2);
    assert.equal((await events(page, 'audio')).length, 1);
    await page.context().close();
  });

  it('on a Saturday weekday and switched-off alarms stay silent; weekend alarms go off', async () => {
    const alarms = [
      daily('08:00', '上课', { repeat: 'weekday' }),
      daily('08:00', '关掉的', { enabled: false }),
      daily('08:01', '周末', { repeat: 'weekend' }),
    ];
    const page = await open({ alarms, time: '2026-08-08T07:59:59' });
    await page.clock.runFor(3 * 60000);
    assert.deepEqual((await events(page, 'notify')).map((e) => e.title), ['⏰ 周末']);
    assert.equal((await events(page, 'beep')).length, 1);
    await page.context().close();
  });

  it('saving the settings inside the minute does not announce again, a reload does', async () => {
    const page = await open({ alarms: [daily('07:30', '起床晨读')], time: '2026-08-05T07:29:59' });
    await page.clock.runFor(2000);
    assert.equal((await events(page, 'notify')).length, 1);
    await page.locator('.nav-btn[data-tab="settings"]').click();
    await page.locator('#saveSettings').click();
    await page.clock.runFor(5000);
    assert.equal((await events(page, 'notify')).length, 1);

    await page.reload();
    await page.clock.runFor(2000);
    assert.deepEqual((await events(page, 'notify')).map((e) => e.body), ['提醒时间 07:30']);
    await page.context().close();
  });

  it('after midnight the minutes start afresh: 00:00 goes off on the new day too', async () => {
    const page = await open({ alarms: [daily('00:00', '午夜')], time: '2026-08-05T00:00:00' });
    await page.clock.runFor(2000);
    assert.equal((await events(page, 'notify')).length, 1);
    await page.clock.fastForward('23:59:50');
    await page.clock.runFor(15000);
    assert.equal((await events(page, 'notify')).length, 2);
    await page.context().close();
  });

  it('with permission "default": a beep and no notification, and only the first click asks', async () => {
    const page = await open({ alarms: [daily('10:30', '户外运动'), daily('10:31', '喝水')], time: '2026-08-05T10:29:59', permission: 'default' });
    await page.clock.runFor(2000);
    const kinds = async () => (await events(page)).map((e) => e.kind).filter((k) => k !== 'audio' && k !== 'vibrate');
    assert.deepEqual(await kinds(), ['beep']);
    await page.locator('.nav-btn[data-tab="check"]').click();
    await page.locator('.nav-btn[data-tab="today"]').click();
    await page.locator('body').click({ position: { x: 5, y: 5 } });
    await page.clock.runFor(60000);
    assert.deepEqual(await kinds(), ['beep', 'request', 'beep']);
    // Playwright's own calls count as user activation, so vibration is allowed here.
    for (const { pattern } of await events(page, 'vibrate')) assert.deepEqual(pattern, [400, 200, 400]);
    assert.ok((await events(page, 'vibrate')).length >= 1);
    await page.context().close();
  });

  it('with permission already granted or denied the first click asks nothing', async () => {
    for (const permission of ['granted', 'denied']) {
      const page = await open({ alarms: [], time: '2026-08-05T10:00:00', permission });
      await page.locator('.nav-btn[data-tab="check"]').click();
      assert.deepEqual(await events(page, 'request'), [], permission);
      await page.context().close();
    }
  });

  it('a once alarm goes off once and is switched off in storage; the next day it stays silent', async () => {
    const alarms = [daily('08:00', '带水壶', { repeat: 'once' }), daily('09:00', '每天')];
    const page = await open({ alarms, time: '2026-08-05T07:59:59' });
    await page.clock.runFor(2000);
    assert.deepEqual((await events(page, 'notify')).map((e) => e.title), ['⏰ 带水壶']);
    assert.deepEqual((await readStorage(page))[KEY], [daily('08:00', '带水壶', { repeat: 'once', enabled: false }), daily('09:00', '每天')]);
    await page.clock.fastForward('23:59:59');
    await page.clock.runFor(2000);
    assert.equal((await events(page, 'notify')).length, 1);
    await page.context().close();
  });

  it('a reminder added from the routine at its own minute goes off within a second', async () => {
    const page = await open({ alarms: [], time: '2026-08-05T10:00:20' });
    await page.clock.runFor(1000);
    await page.locator('#todaySchedule .slot', { hasText: '户外运动（跳绳/骑车/球类）' }).locator('.add-alarm-btn').click();
    await page.clock.runFor(1000);
    assert.deepEqual(await events(page, 'notify'), [{ kind: 'notify', title: '⏰ 户外运动（跳绳/骑车/球类）', body: '提醒时间 10:00' }]);
    await page.context().close();
  });
});
