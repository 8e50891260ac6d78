#!/usr/bin/env node
// Where a click's frame goes, and what a style-sheet change would save: the
// time from a click to its frame rendered, split into the page's script (the
// click's handler and the redraw it queues), style and layout (forced right
// after), and the rest of the frame (what the page runs at its start, paint
// and what follows; lib/frame-timing.mjs tells how a click is timed), with rules
// added to the page's style sheet for each variant in turn, in one running
// page; each round takes every variant. Prints medians; it asserts nothing.
//
//   npm run build && cmake --build build && node benchmarks/click-phases.mjs
//     [--engine webkit|chromium] [--data holiday|ten-years] [--rounds 12]
//     [--tabs today,check,read,settings] [--variants as-built,no-shadows,...] [--spread]
//     [--from timer]
//
// With --spread, each cell's totals are printed too, lowest first: in the
// window a tab's frame comes out in two groups, since the first frame of the
// panel's fade-in draws it at zero opacity about one time in three
// (`--variants as-built,no-panel-in` shows the cost of a frame that paints it).
//
// Each tab is clicked coming from the timer tab, or from the tab --from
// names (today for that tab itself); "🔔" is the first routine
// row's reminder button on the today tab. WebKit rounds to whole milliseconds.
import { parseArgs } from 'node:util';

import { startApp } from '../tests/lib/app.mjs';
import { HostSession, isRunning, makeHome, requirePrerequisites, startDesktop, waitFor } from '../tests/integration/lib/host-session.mjs';
import { holiday, tenYears } from './lib/data-sets.mjs';
import { PAGE, ROUTINE_BELL, chromiumDriver, clickTotal, tabButton, webkitDriver } from './lib/frame-timing.mjs';
import { median } from './lib/processes.mjs';

/** Rules each variant adds in front of the page's own (so `!important` decides where it must). */
const VARIANTS = {
  'as-built': [],
  'no-shadows': ['*, *::before, *::after { box-shadow: none !important; border-image: none !important; }'],
  'card-box-shadow': [
    '.card::before { content: none !important; }',
    '.card { box-shadow: 0 4px 14px rgba(0, 0, 0, 0.06), 0 1px 3px rgba(0, 0, 0, 0.04); }',
  ],
  'no-panel-in': ['.tab-panel.active { animation: none !important; }'],
  // Rows kept to themselves without clipping what they paint to their rounded edge.
  'rows-unclipped': ['.today-schedule .slot, .alarm-item, .milestone { contain: layout style !important; }'],
  'no-motion': ['*, *::before, *::after { animation: none !important; transition: none !important; }'],
  'hidden-panels-cv': ['.tab-panel:not(.active) { display: block; content-visibility: hidden; height: 0; padding: 0; margin: 0; }'],
  'hidden-panels-visibility': ['.tab-panel:not(.active) { display: block; visibility: hidden; height: 0; overflow: hidden; }'],
  'editor-rows-contained': ['.set-row, .rp-row { contain: layout style paint; }'],
  'no-editor-rows': ['.set-row, .rp-row { display: none !important; }'],
  // Every editor row skipped, as a row far from the view is.
  'editor-rows-cv-hidden': ['.set-row, .rp-row { content-visibility: hidden !important; }'],
  'no-routine-rows': ['.sched-row { display: none !important; }'],
  'no-category-chips': ['.cat-pick { display: none !important; }'],
  'no-reading-plan-rows': ['.rp-row { display: none !important; }'],
  'no-today-slots': ['.today-schedule .slot { display: none !important; }'],
  'no-today-alarms': ['.alarm-item { display: none !important; }'],
  'no-today-milestones': ['#milestoneList > * { display: none !important; }'],
  'no-today-lists': ['.today-grid .card > :not(h3) { display: none !important; }'],
  'no-overview': ['.overview { display: none !important; }'],
  // What a frame costs with nothing to lay out or paint.
  'empty-page': ['body > * { display: none !important; }'],
  // What a frame costs beyond painting: every element laid out, none painted.
  'nothing-painted': ['body { visibility: hidden !important; }'],
  // Text drawn without kerning or ligatures, or not at all.
  'text-fast': ['*, *::before, *::after { text-rendering: optimizeSpeed !important; }'],
  'no-kerning': ['*, *::before, *::after { font-kerning: none !important; font-variant-ligatures: none !important; }'],
  'no-text': ['*, *::before, *::after { color: transparent !important; -webkit-text-fill-color: transparent !important; text-shadow: none !important; }'],
  // The tab left hidden at once, as before it was folded away (with --from a full tab).
  'left-hidden-at-once': ['.tab-panel.folded-away { display: none !important; }'],
  // The tab left kept from painting and style while folded.
  'left-folded-skipped': ['.tab-panel.folded-away { content-visibility: hidden; }'],
};

const { values: options } = parseArgs({
  options: {
    engine: { type: 'string', default: 'webkit' },
    data: { type: 'string', default: 'holiday' },
    rounds: { type: 'string', default: '12' },
    tabs: { type: 'string', default: 'today,check,read,settings' },
    variants: { type: 'string', default: Object.keys(VARIANTS).join(',') },
    from: { type: 'string', default: 'timer' },
    spread: { type: 'boolean', default: false },
  },
});
const data = { holiday, 'ten-years': tenYears }[options.data](new Date());
const tabs = options.tabs.split(',');
const variants = options.variants.split(',');
for (const name of variants) if (!VARIANTS[name]) throw new Error(`no variant ${name}: ${Object.keys(VARIANTS).join(', ')}`);

/** Replaces the rules an earlier variant added with `rules`. */
const useRules = (rules) => {
  const sheet = document.styleSheets[0];
  for (let added = Number(document.documentElement.dataset.addedRules ?? 0); added > 0; added--) sheet.deleteRule(0);
  for (const rule of rules) sheet.insertRule(rule, 0);
  document.documentElement.dataset.addedRules = String(rules.length);
  return true;
};

/** Opens the page with the data: { driver, close }. */
async function open() {
  if (options.engine === 'chromium') {
    const app = await startApp();
    const page = await app.open({ storage: data, clock: false, timezoneId: Intl.DateTimeFormat().resolvedOptions().timeZone });
    return { driver: chromiumDriver(page), close: () => app.close() };
  }
  requirePrerequisites();
  const home = makeHome();
  const desktop = await startDesktop(home);
  const start = () => HostSession.start(desktop, { args: ['--hardware-acceleration=off'] });
  const end = async (session) => {
    await session.quit();
    await waitFor('the host to end', () => !isRunning(session.hostPid), 10000);
  };
  // Stored by one start, read by the next, as the app would find them.
  const seeding = await start();
  await seeding.execute(`localStorage.clear();
    for (const [key, value] of Object.entries(arguments[0])) localStorage.setItem(key, JSON.stringify(value));`, data);
  await end(seeding);
  const session = await start();
  return {
    driver: webkitDriver(session),
    async close() {
      await end(session);
      await desktop.stop();
      home.remove();
    },
  };
}

const { driver, close } = await open();
try {
  await driver.run(PAGE.afterLoad, 1000);
  console.log(`${options.engine}, ${options.data}: median ms of script / style and layout / rest of the frame, ${options.rounds} clicks each`);
  // Each round takes every variant in turn, so that a busy moment of the
  // machine hits them alike.
  const samples = variants.map(() => Object.fromEntries([...tabs, 'bell'].map((key) => [key, []])));
  for (let round = 0; round < Number(options.rounds); round++) {
    for (const [v, name] of variants.entries()) {
      await driver.run(useRules, VARIANTS[name]);
      for (const tab of tabs) {
        await driver.run(PAGE.clickAndSettle, tabButton(tab === options.from ? 'today' : options.from));
        samples[v][tab].push(await driver.run(PAGE.clickPhases, tabButton(tab)));
      }
      await driver.run(PAGE.clickAndSettle, tabButton('today'));
      samples[v].bell.push(await driver.run(PAGE.clickPhases, ROUTINE_BELL));
    }
  }
  for (const [v, name] of variants.entries()) {
    const cells = Object.entries(samples[v]).map(([key, phases]) => {
      const parts = [0, 1, 2].map((i) => median(phases.map((p) => p[i])));
      return `${key === 'bell' ? '🔔' : key} ${parts.map((x) => x.toFixed(0)).join('/')} = ${clickTotal(parts).toFixed(0)}`;
    });
    console.log(`${name.padEnd(26)}${cells.join('   ')}`);
  }
  if (options.spread) {
    for (const [v, name] of variants.entries()) {
      for (const [key, phases] of Object.entries(samples[v])) {
        const totals = phases.map(clickTotal).sort((a, b) => a - b);
        console.log(`${name.padEnd(26)}${(key === 'bell' ? '🔔' : key).padEnd(10)}${totals.map((x) => x.toFixed(0)).join(' ')}`);
      }
    }
  }
} finally {
  await close();
}
