// A reminder on the real host: an enabled daily alarm one minute ahead goes off
// as a desktop notification through the session's notification service. This
// waits for the wall clock's next minute; the host gives no way to move it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { startJourney, waitFor } from './lib/journey.mjs';

const pad2 = (n) => String(n).padStart(2, '0');

describe('journey: a reminder reaches the desktop', () => {
  let journey;
  before(async () => {
    journey = await startJourney();
    await journey.start();
  });
  after(async () => {
    await journey?.stop();
  });

  test('an enabled daily alarm for the next minute shows one notification with its title and body', async (t) => {
    const host = journey.host;
    const clock = await host.clock();
    const due = new Date(clock.ms + 60000);
    const time = `${pad2(due.getHours())}:${pad2(due.getMinutes())}`;
    await host.seed({
      qingchuan_profile_v1: { name: '小雨' },
      qingchuan_alarms_v1: [
        { time, content: '喝水休息一下', enabled: true, repeat: 'daily' },
        // Same minute, switched off: never announced.
        { time, content: '关掉的提醒', enabled: false, repeat: 'daily' },
      ],
    });
    assert.equal(await host.execute('return Notification.permission'), 'granted');
    const shown = await waitFor(`the ${time} notification`, () => {
      const received = journey.notifications.received();
      return received.length > 0 && received;
    }, 80000, 200);
    const at = await host.clock();
    t.diagnostic(`announced at ${pad2(at.hh)}:${pad2(at.mm)}:${pad2(at.ss)} for ${time}`);
    assert.deepEqual(shown.map(({ summary, body }) => ({ summary, body })), [
      { summary: '⏰ 喝水休息一下', body: `提醒时间 ${time}` },
    ]);
    assert.equal(`${pad2(at.hh)}:${pad2(at.mm)}`, time);
    // The poller looks every second; a few more looks inside the minute must
    // not announce it again.
    const seenAt = Date.now();
    await waitFor('three more poller ticks', () => Date.now() - seenAt > 3000, 5000, 250);
    assert.equal(journey.notifications.received().length, 1);
  });
});
