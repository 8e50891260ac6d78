// A reminder added from the today tab: the routine row's 🔔 puts an alarm at
// the row's start into 今日提醒, and at that minute exactly one desktop
// notification arrives with the alarm's text and time.
import assert from 'node:assert/strict';

import { clockText } from './journey.mjs';

const CONTENT = '喝水休息一下';

/** The start of the seeded routine row: the minute the reminder is due. */
async function dueTime(app) {
  return (await app.storage()).qingchuan_schedule_v1[0].time.slice(0, 5);
}

export const reminder = {
  title: 'a reminder added on the today tab reaches the desktop',
  // The row starts in the engine clock's next minute, so the reminder falls
  // due soon after it is added, whatever the time of the run.
  records: (clock) => ({
    qingchuan_profile_v1: { name: '小雨' },
    qingchuan_schedule_v1: [
      { time: `${clockText(clock, 1)}-${clockText(clock, 31)}`, content: CONTENT, emoji: '💧', type: '休息', day: '每天' },
    ],
    qingchuan_alarms_v1: [],
  }),
  steps: [
    ['🔔 on the routine row adds a daily alarm at its start to 今日提醒', async (app) => {
      const due = await dueTime(app);
      await app.click('.nav-btn[data-tab="today"]');
      await app.click('#tab-today .add-alarm-btn[data-idx="0"]');
      assert.deepEqual((await app.storage()).qingchuan_alarms_v1, [
        { time: due, content: CONTENT, enabled: true, repeat: 'daily' },
      ]);
      const listed = await app.text('#todayAlarms');
      assert.ok(listed.includes(CONTENT) && listed.includes(due), listed);
      assert.equal(await app.text('#todayAlarmTag'), '1 项');
      assert.equal(await app.run(() => Notification.permission), 'granted');
    }],

    ['in that minute one notification shows its title and body, and only one', async (app) => {
      const due = await dueTime(app);
      const shown = await app.waitUntil(`the ${due} notification`, async () => {
        const received = await app.notifications();
        return received.length > 0 && received;
      }, 150000);
      const at = await app.clock();
      assert.deepEqual(shown, [{ summary: `⏰ ${CONTENT}`, body: `提醒时间 ${due}` }]);
      assert.equal(clockText(at), due);
      // The poller looks every second; more looks inside the minute must not
      // announce it again.
      await app.letTimePass(3000);
      assert.equal((await app.notifications()).length, 1);
    }],
  ],
};
