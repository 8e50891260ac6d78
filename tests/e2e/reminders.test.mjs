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
        // The output's clock runs on its own thread: between the page's
        // reading of it and this one it may move on by a render quantum or
        // two on a busy machine, so the length is told to a tenth of a second.
        beep.length = Math.round((when - ctx.currentTime) * 10) / 10;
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

// One browser and server for the whole file.
let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

async function events(page, kind) {
  const all = await page.evaluate(() => window.__events);
  return kind ? all.filter((e) => e.kind === kind) : all;
}

describe('reminder delivery', () => {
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

/**
 * Runs in the page before its own script: a desktop host whose bridge records
 * every call. `delivered` is what reminders.takeDelivered hands out (once),
 * `missed` what reminders.missedToday answers; with `refuseAutostart` the
 * login entry cannot be written. The host's questions to the page are kept in
 * window.__askPage.
 */
function desktopHost({ delivered, missed, refuseAutostart }) {
  const calls = [];
  window.__calls = calls;
  window.__delivered = delivered;
  const answerers = new Map();
  window.__askPage = (name, detail) => answerers.get(name)(detail);
  const answers = {
    'reminders.takeDelivered': () => window.__delivered.splice(0),
    'reminders.sync': (params) => ({ background: params.background, autostart: params.autostart && !refuseAutostart }),
    'reminders.missedToday': () => missed,
  };
  window.qingchuanHost = Object.freeze({
    invoke: (method, params) => {
      calls.push([method, structuredClone(params)]);
      return Promise.resolve(answers[method] ? answers[method](params) : null);
    },
    answer: (name, answerer) => answerers.set(name, answerer),
    reminders: Object.freeze({ hostDelivers: true }),
  });
}

describe('reminders delivered by the desktop host', () => {
  const NOTHING_MISSED = { date: '2026-08-05', alarms: [] };

  async function open({ alarms, time = '2026-08-05T10:29:58', storage = {}, delivered = [], missed = NOTHING_MISSED, refuseAutostart = false }) {
    const at = zonedTime(time);
    const host = `(${desktopHost})(${JSON.stringify({ delivered, missed, refuseAutostart })});`;
    const page = await app.open({
      storage: { ...PROFILE, [KEY]: alarms, ...storage },
      time: new Date(at.getTime() - 300000),
      init: `${init('granted')};${host}`,
    });
    await page.clock.pauseAt(at);
    await page.waitForFunction(() => window.__calls.some(([method]) => method === 'reminders.missedToday'));
    return page;
  }

  const calls = (page, method) =>
    page.evaluate((name) => window.__calls.filter(([m]) => !name || m === name).map(([m, params]) => (name ? params : m)), method);
  const syncs = (page) => calls(page, 'reminders.sync');
  const askPage = (page, name, detail) => page.evaluate(([n, d]) => window.__askPage(n, d), [name, detail]);
  // The page hands things to the host in promise steps; the test waits for the call it expects.
  const called = (page, method, count = 1) =>
    page.waitForFunction(([name, n]) => window.__calls.filter(([m]) => m === name).length >= n, [method, count]);

  it('at its start the page takes the delivered once alarms, hands over the saved list once, then asks what was missed; its own poller stays silent', async () => {
    const alarms = [daily('10:30', '户外运动'), daily('07:00', '关掉的', { enabled: false })];
    const page = await open({ alarms });
    assert.deepEqual((await calls(page)).filter((m) => m.startsWith('reminders.')),
      ['reminders.takeDelivered', 'reminders.sync', 'reminders.missedToday']);
    assert.deepEqual(await syncs(page), [{ alarms, background: true, autostart: false }]);
    await page.clock.runFor(65000);
    assert.deepEqual(await events(page), []);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('a once alarm the host delivered while the page was away is switched off at the start, and the host gets the list with it off', async () => {
    const alarms = [daily('08:00', '带水壶'), daily('08:00', '带水壶', { repeat: 'once' }), daily('08:00', '带水壶', { repeat: 'once' })];
    const page = await open({ alarms, delivered: [{ time: '08:00', content: '带水壶' }] });
    const expected = [alarms[0], { ...alarms[1], enabled: false }, alarms[2]];
    assert.deepEqual((await readStorage(page))[KEY], expected);
    assert.deepEqual(await syncs(page), [{ alarms: expected, background: true, autostart: false }]);
    await page.context().close();
  });

  it('reminders.fired: the page beeps without a notification of its own; a once alarm is switched off in the records and the open settings draft', async () => {
    const alarms = [daily('10:30', '练字', { repeat: 'once' }), daily('11:00', '喝水')];
    const page = await open({ alarms });
    await page.locator('.nav-btn[data-tab="settings"]').click();
    await page.evaluate(() => {
      window.__calls.length = 0;
      window.__delivered.push({ time: '10:30', content: '练字' });
    });
    await askPage(page, 'reminders.fired', { time: '10:30', content: '练字', repeat: 'once', snoozed: false });
    await called(page, 'reminders.sync');
    assert.deepEqual(await events(page, 'notify'), []);
    assert.deepEqual(await events(page, 'beep'), [{ kind: 'beep', toDestination: true, type: 'sine', frequency: 880, length: 0.6 }]);
    const off = [{ ...alarms[0], enabled: false }, alarms[1]];
    assert.deepEqual((await readStorage(page))[KEY], off);
    assert.deepEqual(await syncs(page), [{ alarms: off, background: true, autostart: false }]);
    // The draft has it off: the editor shows it so when it is next drawn, and saving keeps it off.
    await page.locator('.nav-btn[data-tab="today"]').click();
    await page.locator('.nav-btn[data-tab="settings"]').click();
    assert.equal(await page.locator('#setAlarms .alarm-row').first().locator('[data-afield="enabled"]').isChecked(), false);
    await page.locator('#saveSettings').click();
    assert.deepEqual((await readStorage(page))[KEY], off);
    await page.context().close();
  });

  it('every saved change of the alarms is handed over once, with the saved list; edits in the draft wait for 保存设置', async () => {
    const page = await open({ alarms: [daily('07:30', '起床晨读')] });
    await page.locator('#todaySchedule .slot', { hasText: '户外运动（跳绳/骑车/球类）' }).locator('.add-alarm-btn').click();
    await called(page, 'reminders.sync', 2);
    const added = [daily('07:30', '起床晨读'), daily('10:00', '户外运动（跳绳/骑车/球类）')];
    assert.deepEqual((await syncs(page)).at(-1), { alarms: added, background: true, autostart: false });

    await page.locator('.nav-btn[data-tab="settings"]').click();
    await page.locator('#setAlarms .alarm-row').first().locator('[data-afield="enabled"]').uncheck();
    await page.locator('#setAlarms .alarm-row').first().locator('[data-del="alarm"]').click();
    assert.equal((await syncs(page)).length, 2);
    await page.locator('#saveSettings').click();
    await called(page, 'reminders.sync', 3);
    assert.deepEqual((await syncs(page)).at(-1).alarms, [daily('10:00', '户外运动（跳绳/骑车/球类）')]);
    await page.locator('#saveProfile').click();
    assert.equal((await syncs(page)).length, 3);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('the two switches are shown in 设置, stored when flipped and handed over; a login entry the host cannot write turns its switch back', async () => {
    const page = await open({ alarms: [daily('07:30', '起床晨读')], refuseAutostart: true });
    await page.locator('.nav-btn[data-tab="settings"]').click();
    const background = page.getByRole('switch', { name: '关闭窗口后继续在后台提醒' });
    const autostart = page.getByRole('switch', { name: '登录后在后台准时提醒' });
    assert.deepEqual([await background.isChecked(), await autostart.isChecked()], [true, false]);

    await background.uncheck();
    await called(page, 'reminders.sync', 2);
    assert.deepEqual((await syncs(page)).at(-1), { alarms: [daily('07:30', '起床晨读')], background: false, autostart: false });
    // The host's answer turns it back at once, so the click is not a check().
    await autostart.click();
    await called(page, 'reminders.sync', 4);
    assert.deepEqual((await syncs(page)).slice(2).map(({ background: b, autostart: a }) => [b, a]), [[false, true], [false, false]]);
    assert.equal(await autostart.isChecked(), false);
    await page.getByText('⚠️ 未能设置登录后提醒').waitFor();
    const stored = await readStorage(page);
    assert.deepEqual([stored.qingchuan_background_v1, stored.qingchuan_autostart_v1], [false, false]);

    // A restart reads them back; the backup leaves them out.
    await page.reload();
    await page.waitForFunction(() => window.__calls.some(([method]) => method === 'reminders.sync'));
    assert.deepEqual((await syncs(page))[0], { alarms: [daily('07:30', '起床晨读')], background: false, autostart: false });
    await page.context().close();
  });

  it('reminders the host reports missed today are marked 错过 on the today tab, from its start and when it reports more; the next day they are not', async () => {
    const alarms = [daily('07:30', '起床晨读'), daily('09:00', '上午学习开始'), daily('09:00', '同一分钟'), daily('11:00', '午饭')];
    const page = await open({ alarms, time: '2026-08-05T10:00:00', missed: { date: '2026-08-05', alarms: [{ time: '07:30', content: '起床晨读' }] } });
    const marked = () => page.locator('#todayAlarms .alarm-item.missed .a-content').allTextContents();
    await page.locator('#todayAlarms .alarm-item.missed').first().waitFor();
    assert.deepEqual(await marked(), ['起床晨读']);
    assert.equal(await page.locator('#todayAlarms .alarm-item.missed .a-state').textContent(), '错过');

    await askPage(page, 'reminders.missed', {
      date: '2026-08-05',
      alarms: [{ time: '07:30', content: '起床晨读' }, { time: '09:00', content: '上午学习开始' }],
    });
    await page.waitForFunction(() => document.querySelectorAll('#todayAlarms .alarm-item.missed').length === 2);
    assert.deepEqual(await marked(), ['起床晨读', '上午学习开始']);
    // A passed reminder that went off keeps its tick; a later one nothing.
    assert.equal(await page.locator('#todayAlarms .alarm-item', { hasText: '同一分钟' }).locator('.a-done-ic').getAttribute('aria-label'), '已过');

    await page.clock.fastForward('14:00:30');
    await page.clock.runFor(2000);
    assert.deepEqual(await marked(), []);
    await page.context().close();
  });

  it('打开 on a notification shows the today tab', async () => {
    const page = await open({ alarms: [] });
    await page.locator('.nav-btn[data-tab="check"]').click();
    await askPage(page, 'reminders.showToday', null);
    await page.locator('#tab-today.active').waitFor();
    assert.equal(await page.locator('.nav-btn[aria-current="page"]').getAttribute('data-tab'), 'today');
    await page.context().close();
  });
});

describe('reminders without a host that delivers them', () => {
  // A browser, and a desktop host that leaves delivery to the page.
  for (const [name, host] of [
    ['a browser', ''],
    ['a host without hostDelivers', 'window.qingchuanHost = { invoke: (m) => { (window.__invoked ??= []).push(m); return Promise.resolve(null); } };'],
  ]) {
    it(`in ${name} the page's poller announces, the host is handed nothing and the switches stay hidden`, async () => {
      const at = zonedTime('2026-08-05T10:29:59');
      const page = await app.open({
        storage: { ...PROFILE, [KEY]: [daily('10:30', '户外运动')] },
        time: new Date(at.getTime() - 300000),
        init: `${init('granted')};${host}`,
      });
      await page.clock.pauseAt(at);
      await page.clock.runFor(2000);
      assert.deepEqual((await events(page, 'notify')).map((e) => e.title), ['⏰ 户外运动']);
      assert.deepEqual((await page.evaluate(() => window.__invoked ?? [])).filter((m) => m.startsWith('reminders.')), []);
      await page.locator('.nav-btn[data-tab="settings"]').click();
      assert.equal(await page.locator('#reminderSwitchCard').isVisible(), false);
      await page.context().close();
    });
  }
});
