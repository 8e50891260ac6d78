// A reminder while the window is minimized: the page is hidden then, and
// WebKit slows a hidden page's timers unless the host says otherwise; the
// alarm must still go off as a desktop notification inside its minute, with
// the page's one-second timers keeping their pace. A real window manager
// (Openbox) does the minimizing, as on a desktop. The host's reminder clock
// is put just before a minute, so the wait is the time spent minimized.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { startJourney, waitFor } from './lib/journey.mjs';
import { hostClock } from './lib/background.mjs';
import {
  TAKE_TICKS, TICK_PROBE, hostWindow, minimize, requireWindowTools, restore, startWindowManager, tickFigures,
} from './lib/window-states.mjs';

// Long enough to tell a page ticking every second from one ticking every two.
const MINIMIZED_MS = 10000;

describe('a reminder while the window is minimized', () => {
  let journey;
  let wm;
  let clock;
  before(async () => {
    requireWindowTools();
    journey = await startJourney();
    wm = await startWindowManager(journey.desktop);
    // Time to start, store the alarm, minimize and stay minimized.
    clock = hostClock(MINIMIZED_MS + 6000);
    await journey.start(clock.args);
  });
  after(async () => {
    await journey?.host?.close();
    await wm?.stop();
    await journey?.stop();
  });

  test('goes off inside its minute while the page is hidden, and the one-second timers keep their pace', async (t) => {
    const host = journey.host;
    const minute = clock.minuteAhead(MINIMIZED_MS + 2000);
    const { time } = minute;
    await host.seed({
      qingchuan_profile_v1: { name: '小雨' },
      qingchuan_alarms_v1: [{ time, content: '收拾书包', enabled: true, repeat: 'daily' }],
    });
    await host.execute(TICK_PROBE);
    const wid = await hostWindow(journey.desktop, host.session.hostPid);
    await minimize(journey.desktop, wid);
    const minimizedAt = Date.now();
    assert.equal(await host.execute('return document.visibilityState'), 'hidden');

    const [shown] = await waitFor(`the ${time} notification`, () => {
      const received = journey.notifications.received();
      return received.length > 0 && received;
    }, minute.start + 60000 - Date.now() + 5000, 200);
    const ticks = await host.execute(TAKE_TICKS);
    const figures = tickFigures(ticks, minimizedAt, Date.now());
    t.diagnostic(`notified ${((shown.at - minute.start) / 1000).toFixed(2)} s into ${time}; hidden-page ticks: ${figures.ticks} ` +
      `in ${((Date.now() - minimizedAt) / 1000).toFixed(0)} s, median gap ${figures.medianGap} ms, max ${figures.maxGap} ms`);

    assert.deepEqual({ summary: shown.summary, body: shown.body }, { summary: '⏰ 收拾书包', body: `提醒时间 ${time}` });
    assert.ok(shown.at >= minute.start && shown.at < minute.start + 60000, `announced ${shown.at - minute.start} ms after ${time} began`);
    assert.deepEqual(figures.states, ['hidden']);
    // A throttled page ticks every two seconds (30 a minute); a page whose
    // timers keep their pace ticks about 60 times.
    assert.ok(figures.perMinute >= 45, `only ${figures.perMinute.toFixed(1)} ticks a minute while hidden`);

    await restore(journey.desktop, wid);
    assert.equal(await host.execute('return document.visibilityState'), 'visible');
  });
});
