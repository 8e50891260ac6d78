#!/usr/bin/env node
// Click to the next rendered frame on every tab, in Chromium and in the
// desktop host's WebKit window, with a holiday's data and with ten years of
// it. Prints figures; it asserts nothing. The goal is one frame (16.7 ms at
// 60 Hz) for every click, the first visit after a start included.
//
// How a click is timed: benchmarks/lib/frame-timing.mjs. Per tab:
// - "first": the tab's first visit after a start, a second after the load
//   event (median over the starts); the today tab is drawn during start-up,
//   so its figure is a visit after the timer tab;
// - "median" and "p95": later visits, each coming from another tab (the
//   timer tab, or today for the timer tab; with --from previous, the tab
//   before it in the navigation, today from settings, as a person going
//   through the tabs in turn: the tab left is then a full one too);
// - "🔔": a click on the first routine row's reminder button on the today
//   tab, which adds an alarm and draws the tab's rows again (the next click
//   takes it back).
// Each start is a real one: a fresh browser context in Chromium; in WebKit a
// new host process on the same profile, the data stored by an earlier one.
// The data sets end today (benchmarks/lib/data-sets.mjs); both engines run
// in this machine's time zone. WebKit rounds performance.now() to whole
// milliseconds, so its figures move in steps of one.
//
// With --before DIR (a checkout of an earlier commit with its page and host
// built: DIR/ui/dist, DIR/build/qingchuan), both builds are measured in
// turns in the same run and printed side by side.
//
//   npm run build && cmake --build build && node benchmarks/tab-frames.mjs
//     [--starts 3] [--rounds 20] [--engines chromium,webkit] [--data holiday,ten-years] [--before DIR]
//     [--acceleration off|on]   (the host's --hardware-acceleration, off by default as in the app)
//     [--from timer|previous]   (the tab each click comes from, above)
import os from 'node:os';
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { startApp } from '../tests/lib/app.mjs';
import {
  HostSession, hostBinary, isRunning, makeHome, repoRoot, requirePrerequisites, startDesktop, waitFor,
} from '../tests/integration/lib/host-session.mjs';
import { holiday, tenYears } from './lib/data-sets.mjs';
import { PAGE, ROUTINE_BELL, chromiumDriver, clickTotal, tabButton, webkitDriver } from './lib/frame-timing.mjs';
import { median } from './lib/processes.mjs';

const { values: options } = parseArgs({
  options: {
    starts: { type: 'string', default: '3' },
    rounds: { type: 'string', default: '20' },
    engines: { type: 'string', default: 'chromium,webkit' },
    data: { type: 'string', default: 'holiday,ten-years' },
    before: { type: 'string' },
    acceleration: { type: 'string', default: 'off' },
    from: { type: 'string', default: 'timer' },
  },
});
const STARTS = Number(options.starts);
const ROUNDS = Number(options.rounds);
const TABS = ['today', 'check', 'timer', 'read', 'settings'];
const DATA_SETS = { holiday, 'ten-years': tenYears };
const TIME_ZONE = Intl.DateTimeFormat().resolvedOptions().timeZone;
// A person's first click comes a while after the window has shown.
const FIRST_CLICK_AFTER_LOAD_MS = 1000;

const builds = [{ name: 'now', dist: join(repoRoot, 'ui', 'dist'), host: hostBinary }];
if (options.before) {
  const dir = resolve(options.before);
  builds.unshift({ name: 'before', dist: join(dir, 'ui', 'dist'), host: join(dir, 'build', 'qingchuan') });
}
for (const build of builds) {
  if (!existsSync(join(build.dist, 'index.html'))) throw new Error(`${build.dist} has no page build: npm run build`);
}

const p95 = (values) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * 0.95))];
const FROM_PREVIOUS = options.from === 'previous';
if (!FROM_PREVIOUS && options.from !== 'timer') throw new Error('--from is timer or previous');
const otherTab = FROM_PREVIOUS
  ? (tab) => TABS[(TABS.indexOf(tab) + TABS.length - 1) % TABS.length]
  : (tab) => (tab === 'timer' ? 'today' : 'timer');
// Coming from the previous tab, the first visits go round from today, where
// the app opens; today is visited last.
const VISITS = FROM_PREVIOUS ? [...TABS.slice(1), TABS[0]] : TABS;

/** The guide never shows with these profiles; should it, it is put away. */
function hideGuide(driver) {
  return driver.run(() => document.querySelector('#guideOverlay')?.classList.remove('show'));
}

/** Every tab's first visit after a start: { tab: ms }. */
async function firstVisits(driver) {
  await driver.run(PAGE.afterLoad, FIRST_CLICK_AFTER_LOAD_MS);
  await hideGuide(driver);
  const times = {};
  for (const tab of VISITS) {
    await driver.run(PAGE.clickAndSettle, tabButton(otherTab(tab)));
    times[tab] = clickTotal(await driver.run(PAGE.clickPhases, tabButton(tab)));
  }
  return times;
}

/** Later visits of every tab and the 🔔 clicks, each round taken by every
 *  build in turn so that a busy moment hits them alike: per build { tab: [ms], bell: [ms] }. */
async function laterVisits(drivers) {
  const samples = drivers.map(() => Object.fromEntries([...TABS, 'bell'].map((key) => [key, []])));
  for (let round = 0; round < ROUNDS; round++) {
    for (const i of turns(round)) {
      for (const tab of VISITS) {
        await drivers[i].run(PAGE.clickAndSettle, tabButton(otherTab(tab)));
        samples[i][tab].push(clickTotal(await drivers[i].run(PAGE.clickPhases, tabButton(tab))));
      }
      await drivers[i].run(PAGE.clickAndSettle, tabButton('today'));
      samples[i].bell.push(clickTotal(await drivers[i].run(PAGE.clickPhases, ROUTINE_BELL)));
    }
  }
  return samples;
}

/** The builds in turns: in order, then reversed, and so on. */
function turns(step) {
  const order = builds.map((_, i) => i);
  return step % 2 === 0 ? order : order.reverse();
}

/**
 * Runs the starts on an engine: each start opens every build (`open(i)`
 * gives { driver, close }), takes their first visits in turns, and on the
 * last start their later visits.
 */
async function measure(open) {
  const results = builds.map(() => ({ first: [], later: null }));
  for (let start = 0; start < STARTS; start++) {
    const opened = [];
    try {
      for (const i of turns(start)) opened[i] = await open(i);
      for (const i of turns(start)) results[i].first.push(await firstVisits(opened[i].driver));
      if (start === STARTS - 1) {
        const later = await laterVisits(opened.map(({ driver }) => driver));
        later.forEach((samples, i) => { results[i].later = samples; });
      }
    } finally {
      for (const each of opened) await each?.close();
    }
  }
  return results;
}

/** Chromium: one browser per build, a fresh context per start. */
async function measureChromium(dataName) {
  const data = DATA_SETS[dataName](new Date());
  const apps = await Promise.all(builds.map((build) => startApp({ dist: build.dist, freshContexts: true })));
  try {
    return await measure(async (i) => {
      const page = await apps[i].open({ storage: data, clock: false, timezoneId: TIME_ZONE });
      return {
        driver: chromiumDriver(page),
        async close() {
          if (page.errors.length) console.log(`${builds[i].name}: page errors`, page.errors);
          await page.context().close();
        },
      };
    });
  } finally {
    await Promise.all(apps.map((app) => app.close()));
  }
}

/** Ends a host session and waits for the host to end; a host that stays to
 *  remind in the background is asked to quit, as at logout. */
async function endHost(session) {
  const pid = session.hostPid;
  await session.quit();
  try {
    await waitFor('the host to end', () => !isRunning(pid), 10000);
  } catch {
    process.kill(pid, 'SIGTERM');
    await waitFor('the host to end after SIGTERM', () => !isRunning(pid), 10000);
  }
}

/** The host: per build a desktop of its own (two instances on one session
 *  bus would be one app) with a profile the data is stored in first, then a
 *  host process per start on it. */
async function measureWebKit(dataName) {
  const data = DATA_SETS[dataName](new Date());
  const places = [];
  try {
    for (const build of builds) {
      const home = makeHome();
      places.push({ build, home, desktop: await startDesktop(home) });
    }
    const start = (place) => HostSession.start(place.desktop, { binary: place.build.host, args: [`--hardware-acceleration=${options.acceleration}`] });
    for (const place of places) {
      const session = await start(place);
      await session.execute(`localStorage.clear();
        for (const [key, value] of Object.entries(arguments[0])) localStorage.setItem(key, JSON.stringify(value));`, data);
      await endHost(session);
    }
    return await measure(async (i) => {
      const session = await start(places[i]);
      const stored = await session.execute('return localStorage.getItem("qingchuan_taskcheck_v1")');
      if (stored !== JSON.stringify(data.qingchuan_taskcheck_v1)) {
        await endHost(session);
        throw new Error('the seeded records did not survive the restart');
      }
      return { driver: webkitDriver(session), close: () => endHost(session) };
    });
  } finally {
    for (const place of places) {
      await place.desktop.stop();
      place.home.remove();
    }
  }
}

const figure = (value) => value.toFixed(1).padStart(7);

function printTable(engine, dataName, results) {
  console.log(`\n${engine}, ${dataName}: ms from the click to its frame rendered (${STARTS} starts, ${ROUNDS} later visits${FROM_PREVIOUS ? ', each from the previous tab' : ''})`);
  const columns = ['first', 'median', 'p95'];
  const head = builds.length > 1 ? builds.flatMap((b) => columns.map((c) => `${b.name} ${c}`)) : columns;
  console.log(`${'tab'.padEnd(10)}${head.map((h) => h.padStart(15)).join('')}`);
  for (const tab of [...TABS, 'bell']) {
    const cells = results.flatMap(({ first, later }) => [
      tab === 'bell' ? '' : figure(median(first.map((times) => times[tab]))),
      figure(median(later[tab])),
      figure(p95(later[tab])),
    ]);
    console.log(`${(tab === 'bell' ? 'today 🔔' : tab).padEnd(10)}${cells.map((c) => c.padStart(15)).join('')}`);
  }
}

const engines = options.engines.split(',');
if (engines.includes('webkit')) {
  requirePrerequisites();
  for (const build of builds) if (!existsSync(build.host)) throw new Error(`${build.host} is missing: cmake --build build`);
}
console.log(`load average at the start ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}; builds: ${builds.map((b) => `${b.name} (${b.dist})`).join(', ')}`);
for (const dataName of options.data.split(',')) {
  if (engines.includes('chromium')) printTable('Chromium', dataName, await measureChromium(dataName));
  if (engines.includes('webkit')) printTable('WebKit (the host)', dataName, await measureWebKit(dataName));
  console.log(`load average now ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
}
