// The poller's choice of what to announce at each tick, the retirement of a
// "once" alarm, and the three independent steps of an announcement.
import { describe, it, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { createReminderMemory, takeDueAlarm } from '../../ui/src/rules/alarms.js';
import { retireOnceAlarm, fireReminder, askNotificationPermission } from '../../ui/src/app/reminders.js';
import { state, useStorage, KEYS, makeSettingsDraft } from '../../ui/src/store/store.js';

const at = (day, h, m, s = 0) => new Date(2026, 7, day, h, m, s); // August 2026; the 8th is a Saturday
const alarm = (time, content, fields = {}) => ({ time, content, enabled: true, repeat: 'daily', ...fields });

describe('takeDueAlarm', () => {
  it('announces the first due alarm of the minute in saved order, once per minute', () => {
    const memory = createReminderMemory();
    const list = [alarm('07:30', 'off', { enabled: false }), alarm('07:30', 'first'), alarm('07:30', 'second')];
    assert.equal(takeDueAlarm(memory, list, at(5, 7, 30, 0)).content, 'first');
    assert.equal(takeDueAlarm(memory, list, at(5, 7, 30, 1)), null);
    assert.equal(takeDueAlarm(memory, list, at(5, 7, 30, 59)), null);
    assert.equal(takeDueAlarm(memory, list, at(5, 7, 31, 0)), null);
  });

  it('a minute with nothing due records nothing, so an alarm added later in it still goes off', () => {
    const memory = createReminderMemory();
    const list = [];
    assert.equal(takeDueAlarm(memory, list, at(5, 9, 0, 10)), null);
    list.push(alarm('09:00', 'late add'));
    assert.equal(takeDueAlarm(memory, list, at(5, 9, 0, 11)).content, 'late add');
  });

  it('repeat and switch decide: weekday silent on Saturday, weekend and once go off', () => {
    const list = [alarm('08:00', 'wd', { repeat: 'weekday' }), alarm('08:00', 'we', { repeat: 'weekend' })];
    assert.equal(takeDueAlarm(createReminderMemory(), list, at(8, 8, 0)).content, 'we');
    assert.equal(takeDueAlarm(createReminderMemory(), list, at(10, 8, 0)).content, 'wd');
    assert.equal(takeDueAlarm(createReminderMemory(), [alarm('08:00', 'o', { repeat: 'once' })], at(8, 8, 0)).content, 'o');
    assert.equal(takeDueAlarm(createReminderMemory(), [alarm('08:00', 'x', { enabled: false })], at(10, 8, 0)), null);
  });

  it('the same minute goes off again on the next day, 00:00 included', () => {
    const memory = createReminderMemory();
    const list = [alarm('00:00', 'midnight'), alarm('23:59', 'late')];
    assert.equal(takeDueAlarm(memory, list, at(5, 0, 0, 5)).content, 'midnight');
    assert.equal(takeDueAlarm(memory, list, at(5, 23, 59, 30)).content, 'late');
    assert.equal(takeDueAlarm(memory, list, at(6, 0, 0, 0)).content, 'midnight');
  });

  it('times not in two-digit hh:mm never match; damaged lists and entries are skipped', () => {
    const memory = createReminderMemory();
    assert.equal(takeDueAlarm(memory, [alarm('7:30', 'h'), alarm(' 07:30', 's')], at(5, 7, 30)), null);
    assert.equal(takeDueAlarm(memory, { 0: alarm('07:31', 'x') }, at(5, 7, 31)), null);
    assert.equal(takeDueAlarm(memory, [null, 5, alarm('07:32', 'ok')], at(5, 7, 32)).content, 'ok');
  });
});

describe('retireOnceAlarm', () => {
  let map;
  beforeEach(() => {
    map = new Map();
    useStorage({ getItem: (k) => map.get(k) ?? null, setItem: (k, v) => map.set(k, v), removeItem: (k) => map.delete(k) });
  });

  it('leaves repeating alarms alone', () => {
    state.alarms = [alarm('08:00', 'd')];
    assert.equal(retireOnceAlarm(state.alarms[0]), false);
    assert.equal(state.alarms[0].enabled, true);
    assert.equal(map.size, 0);
  });

  it('switches a once alarm off, stores it, and switches off its copy in the draft', () => {
    state.alarms = [alarm('08:00', 'd'), alarm('08:00', 'o', { repeat: 'once' })];
    const draft = makeSettingsDraft();
    draft.alarms.reverse();
    assert.equal(retireOnceAlarm(state.alarms[1]), true);
    assert.equal(state.alarms[1].enabled, false);
    assert.deepEqual(JSON.parse(map.get(KEYS.alarms))[1], { time: '08:00', content: 'o', enabled: false, repeat: 'once' });
    assert.deepEqual(draft.alarms.map((a) => a.enabled), [false, true]);
  });
});

describe('fireReminder and askNotificationPermission', () => {
  let log;
  const saved = {};

  class FakeNotification {
    static permission = 'granted';
    static requestPermission() {
      log.push(['request']);
      return Promise.resolve('granted');
    }
    constructor(title, options) {
      log.push(['notify', title, options.body]);
    }
  }
  class FakeAudio {
    constructor() {
      this.state = 'suspended';
      this.currentTime = 2;
      this.destination = { name: 'out' };
      log.push(['audio']);
    }
    resume() {
      log.push(['resume']);
      return Promise.reject(new Error('not allowed'));
    }
    createOscillator() {
      const osc = { type: '', frequency: { value: 0 } };
      osc.connect = (to) => log.push(['connect', to.name]);
      osc.start = () => log.push(['start', osc.type, osc.frequency.value]);
      osc.stop = (when) => log.push(['stop', when]);
      return osc;
    }
  }

  beforeEach(() => {
    log = [];
    for (const name of ['window', 'Notification', 'navigator']) saved[name] = Object.getOwnPropertyDescriptor(globalThis, name);
    FakeNotification.permission = 'granted';
    Object.defineProperty(globalThis, 'window', { value: { AudioContext: FakeAudio }, configurable: true, writable: true });
    Object.defineProperty(globalThis, 'Notification', { value: FakeNotification, configurable: true, writable: true });
    Object.defineProperty(globalThis, 'navigator', {
      value: { vibrate: (pattern) => log.push(['vibrate', pattern]) },
      configurable: true,
      writable: true,
    });
  });
  afterEach(() => {
    for (const [name, desc] of Object.entries(saved)) {
      if (desc) Object.defineProperty(globalThis, name, desc);
      else delete globalThis[name];
    }
  });

  it('with permission granted: notification, one 880 Hz sine beep of 0.6 s, vibration', () => {
    fireReminder(alarm('10:00', '户外运动'));
    assert.deepEqual(log, [
      ['notify', '⏰ 户外运动', '提醒时间 10:00'],
      ['audio'],
      ['resume'],
      ['connect', 'out'],
      ['start', 'sine', 880],
      ['stop', 2.6],
      ['vibrate', [400, 200, 400]],
    ]);
  });

  it('the audio output is made once and shared', () => {
    fireReminder(alarm('10:00', 'a'));
    fireReminder(alarm('10:01', 'b'));
    assert.equal(log.filter(([step]) => step === 'audio').length, 1);
    assert.equal(log.filter(([step]) => step === 'start').length, 2);
  });

  it('without permission there is no notification and nothing is asked', () => {
    for (const permission of ['default', 'denied']) {
      log = [];
      FakeNotification.permission = permission;
      fireReminder(alarm('10:00', 'a'));
      assert.deepEqual(log.map(([step]) => step).filter((s) => s === 'notify' || s === 'request'), [], permission);
      assert.ok(log.some(([step]) => step === 'start'));
    }
  });

  it('a failing step does not stop the next ones', () => {
    Object.defineProperty(globalThis, 'Notification', {
      value: class {
        static permission = 'granted';
        constructor() {
          throw new TypeError('Illegal constructor');
        }
      },
      configurable: true,
    });
    globalThis.window.AudioContext = class {
      constructor() {
        throw new Error('no audio');
      }
    };
    assert.doesNotThrow(() => fireReminder(alarm('10:00', 'a')));
    assert.deepEqual(log, [['vibrate', [400, 200, 400]]]);
  });

  it('no notification interface and no vibration: the beep still sounds', () => {
    delete globalThis.Notification;
    globalThis.navigator = {};
    fireReminder(alarm('10:00', 'a'));
    assert.ok(log.some(([step]) => step === 'start'));
  });

  it('no vibration before the first tap, where the page can tell', () => {
    globalThis.navigator.userActivation = { hasBeenActive: false };
    fireReminder(alarm('10:00', 'a'));
    assert.ok(!log.some(([step]) => step === 'vibrate'));
    globalThis.navigator.userActivation.hasBeenActive = true;
    fireReminder(alarm('10:00', 'a'));
    assert.ok(log.some(([step]) => step === 'vibrate'));
  });

  it('the permission request is made only while undecided', () => {
    for (const [permission, asked] of [['default', true], ['granted', false], ['denied', false]]) {
      log = [];
      FakeNotification.permission = permission;
      askNotificationPermission();
      assert.equal(log.length, asked ? 1 : 0, permission);
    }
    delete globalThis.Notification;
    assert.doesNotThrow(() => askNotificationPermission());
  });
});
