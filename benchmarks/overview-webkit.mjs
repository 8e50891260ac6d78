#!/usr/bin/env node
// The holiday overview's share of a tick on the check tab in the desktop
// host's WebKit window, with ten years of data: ticks timed from the click
// through the redraw they queue and the style and layout after it, with the
// overview's calendar, figures and reading boxes on the page and then taken
// out (their views then draw nothing; the figures are still worked out).
// Prints figures; asserts nothing. WebKit rounds performance.now() to whole
// milliseconds, so the figures move in steps of one.
//
//   npm run build && cmake --build build && node benchmarks/overview-webkit.mjs [rounds]
import { HostSession, makeHome, requirePrerequisites, startDesktop } from '../tests/integration/lib/host-session.mjs';
import { tenYears } from './lib/data-sets.mjs';

const ROUNDS = Number(process.argv[2]) || 30;
const WARM_UP = 3;
const TICK = '#taskList input[data-task="t0"]';

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** Ms of each tick after the warm-up. */
async function timeTicks(session) {
  const samples = [];
  for (let round = 0; round < ROUNDS + WARM_UP; round++) {
    const ms = await session.executeAsync(`const done = arguments[arguments.length - 1];
      const start = performance.now();
      document.querySelector(arguments[0]).click();
      Promise.resolve().then(() => { void document.body.offsetHeight; done(performance.now() - start); });`, TICK);
    if (round >= WARM_UP) samples.push(ms);
  }
  return samples;
}

requirePrerequisites();
const home = makeHome();
const desktop = await startDesktop(home);
try {
  const session = await HostSession.start(desktop, { args: ['--hardware-acceleration=off'] });
  try {
    await session.execute(`localStorage.clear();
      for (const [key, value] of Object.entries(arguments[0])) localStorage.setItem(key, JSON.stringify(value));`, tenYears(new Date()));
    await session.command('POST', '/refresh', {});
    await session.waitForPage();
    await session.execute(`document.querySelector('#guideOverlay')?.classList.remove('show');
      document.querySelector('.nav-btn[data-tab="check"]').click();`);
    const whole = median(await timeTicks(session));
    await session.execute(`document.querySelectorAll('#ovCalendar, #ovFigures, #ovReading').forEach((box) => box.remove());`);
    const bare = median(await timeTicks(session));
    console.log(`WebKit, ten years of data, median of ${ROUNDS} ticks on the check tab (ms):`);
    console.log(`  a tick, the whole tab redrawn      ${whole}`);
    console.log(`  the same tick without the overview ${bare}`);
    console.log(`  the overview's share               ${whole - bare}`);
  } finally {
    await session.quit();
  }
} finally {
  await desktop.stop();
  home.remove();
}
