// The page's side of the desktop host's reminders: the list it hands over
// within the host's limits, the "once" alarms the host reports delivered,
// and the reminders it reports missed.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  HOST_MAX_ALARMS, HOST_MAX_CONTENT_BYTES, HOST_MAX_PARAMS_BYTES, hostAlarm, hostContent, missedReport, missedTest,
  reminderSyncParams, switchOffDeliveredOnce,
} from '../../ui/src/rules/host-reminders.js';

const alarm = (time, content, fields = {}) => ({ time, content, enabled: true, repeat: 'daily', ...fields });
const once = (time, content, fields = {}) => alarm(time, content, { repeat: 'once', ...fields });
const bytes = (text) => new TextEncoder().encode(text).length;
const SWITCHES = { background: true, autostart: false };

describe('the list handed to the host', () => {
  it('the saved list in saved order, every field of the kind the host takes, with the switches', () => {
    const saved = [
      alarm('07:30', '起床'),
      once('08:00', '带水壶', { enabled: false }),
      { time: 930, content: 42, enabled: 0, repeat: 'sometimes' },
      { time: null, content: ['x'], repeat: 7 },
    ];
    assert.deepEqual(reminderSyncParams(saved, { background: false, autostart: true }), {
      alarms: [
        alarm('07:30', '起床'),
        once('08:00', '带水壶', { enabled: false }),
        alarm('930', '42'),
        alarm('', ''),
      ],
      background: false,
      autostart: true,
    });
    assert.deepEqual(reminderSyncParams(undefined, SWITCHES), { alarms: [], ...SWITCHES });
  });

  it('content over the host\'s 4096 bytes is cut at a character\'s edge; broken text is made whole', () => {
    const long = 'ab' + '汉'.repeat(2000);
    const cut = hostContent(long);
    assert.ok(long.startsWith(cut));
    assert.equal(bytes(cut), 2 + 3 * Math.floor((HOST_MAX_CONTENT_BYTES - 2) / 3));
    assert.equal(hostContent('x'.repeat(HOST_MAX_CONTENT_BYTES)).length, HOST_MAX_CONTENT_BYTES);
    assert.equal(hostContent('喝水\ud800'), '喝水\ufffd');
    assert.equal(hostAlarm({ content: long }).content, cut);
  });

  it('a list too large for one bridge call goes without its switched-off alarms', () => {
    const filler = '字'.repeat(1300);
    const saved = Array.from({ length: 30 }, (_, i) => alarm(`08:${String(i).padStart(2, '0')}`, filler, { enabled: i % 2 === 0 }));
    const { alarms } = reminderSyncParams(saved, SWITCHES);
    assert.deepEqual(alarms, saved.filter((a) => a.enabled));
    assert.ok(bytes(JSON.stringify(alarms)) <= HOST_MAX_PARAMS_BYTES);
  });

  it('one still too large keeps the alarms that fit, from the first on; never more than 1000', () => {
    const filler = '字'.repeat(1300);
    const saved = Array.from({ length: 40 }, (_, i) => alarm(`09:${String(i).padStart(2, '0')}`, filler));
    const { alarms } = reminderSyncParams(saved, SWITCHES);
    assert.ok(alarms.length > 10 && alarms.length < 40, `${alarms.length} alarms`);
    assert.deepEqual(alarms, saved.slice(0, alarms.length));
    assert.ok(bytes(JSON.stringify({ alarms, ...SWITCHES })) <= HOST_MAX_PARAMS_BYTES + 64);
    assert.ok(bytes(JSON.stringify(reminderSyncParams([...saved, alarm('10:00', 'x')], SWITCHES))) <= HOST_MAX_PARAMS_BYTES + 64);

    const many = Array.from({ length: 1200 }, () => alarm('10:00', ''));
    assert.equal(reminderSyncParams(many, SWITCHES).alarms.length, HOST_MAX_ALARMS);
  });
});

describe('switchOffDeliveredOnce', () => {
  const cases = [
    {
      name: 'the first enabled once alarm with that time and content; a daily one of the same words stays on',
      alarms: [alarm('08:00', '带水壶'), once('08:00', '带水壶', { enabled: false }), once('08:00', '带水壶'), once('08:00', '带水壶')],
      delivered: [{ time: '08:00', content: '带水壶' }],
      enabled: [true, false, false, true],
      result: 1,
    },
    {
      name: 'each report switches off one alarm',
      alarms: [once('08:00', '带水壶'), once('08:00', '带水壶'), once('09:00', '带水壶')],
      delivered: [{ time: '08:00', content: '带水壶' }, { time: '08:00', content: '带水壶' }],
      enabled: [false, false, true],
      result: 2,
    },
    {
      name: 'a report that matches nothing changes nothing',
      alarms: [once('08:00', '带水壶')],
      delivered: [{ time: '08:01', content: '带水壶' }, { time: '08:00', content: '带水杯' }],
      enabled: [true],
      result: null,
    },
    {
      name: 'a damaged report is ignored',
      alarms: [once('08:00', '带水壶')],
      delivered: { time: '08:00', content: '带水壶' },
      enabled: [true],
      result: null,
    },
    {
      name: 'content the host had cut still finds its alarm',
      alarms: [once('08:00', '长'.repeat(3000))],
      delivered: [{ time: '08:00', content: '长'.repeat(1365) }],
      enabled: [false],
      result: 1,
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const draft = { alarms: structuredClone(c.alarms) };
      assert.equal(switchOffDeliveredOnce(c.alarms, draft, c.delivered), c.result);
      assert.deepEqual(c.alarms.map((a) => a.enabled), c.enabled);
      assert.deepEqual(draft.alarms.map((a) => a.enabled), c.enabled, 'the draft in step');
    });
  }
});

describe('missed reminders', () => {
  it('marks the alarms of the report by time and content, on the report\'s day only', () => {
    const report = missedReport({ date: '2026-08-05', alarms: [{ time: '07:30', content: '起床晨读' }, { time: 7, content: 'x' }, null] });
    assert.deepEqual(report, { date: '2026-08-05', alarms: [{ time: '07:30', content: '起床晨读' }] });
    const today = missedTest(report, '2026-08-05');
    assert.equal(today(alarm('07:30', '起床晨读')), true);
    assert.equal(today(once('07:30', '起床晨读')), true);
    assert.equal(today(alarm('07:30', '喝水')), false);
    assert.equal(today(alarm('07:31', '起床晨读')), false);
    assert.equal(missedTest(report, '2026-08-06')(alarm('07:30', '起床晨读')), false);
  });

  it('anything but a report marks nothing', () => {
    for (const value of [null, 'x', [], { date: 5, alarms: 'a' }]) {
      assert.deepEqual(missedReport(value), { date: '', alarms: [] });
    }
  });
});
