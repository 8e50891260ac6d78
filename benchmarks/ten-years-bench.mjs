// Every tab with ten years of data: 3,650 days of check-ins for 20 tasks,
// 20,000 reading entries over 50 books, 500 routine rows, 200 alarms and 200
// milestones. Prints the time from a tab's navigation click through the style
// and layout pass the browser needs before it can paint, and the page's
// transferred size. It asserts nothing; the goal is one frame (16 ms) per tab.
//
// Columns: "first" is a tab's first visit after a start (median over a few
// fresh starts; the today tab is built during start-up, so its figure is a
// visit after that); min, median and p95 are visits from another tab;
// "frame" is the median time from the click until the next frame has been
// produced, which includes waiting for that frame and the paint that the
// click-to-layout figures leave out. Then a click on a routine row's 🔔,
// which builds the today tab's rows afresh, and the check tab's holiday
// overview: a tick (its figures are worked out again, with the tab's other
// views), a month switch and a tap on a day (the figures are kept, only the
// calendar is drawn); last, the overview's figures worked out once in node.
//
// The page's clock reads 2026-08-05 14:00, the data set's last day, so the
// streak and the overview walk all ten years; performance.now stays the real
// one (Playwright's fake clock would round it to whole milliseconds).
//
//   npm run build && node benchmarks/ten-years-bench.mjs [rounds] [starts]
import os from 'node:os';
import { performance } from 'node:perf_hooks';
import { startApp, zonedTime } from '../tests/lib/app.mjs';
import { printPageTransfer } from './lib/page-size.mjs';
import { tenYears } from './lib/data-sets.mjs';
import { holidayFigures, holidayStart } from '../ui/src/rules/holiday.js';
import { holidayReading } from '../ui/src/rules/holiday-reading.js';
import { calendarMonth } from '../ui/src/rules/holiday-calendar.js';
import { milestonesByDate } from '../ui/src/rules/milestones.js';

const ROUNDS = Number(process.argv[2]) || 30;
const STARTS = Number(process.argv[3]) || 3;
const TABS = ['today', 'check', 'timer', 'read', 'settings'];

function stats(samples) {
  const s = [...samples].sort((a, b) => a - b);
  return { min: s[0], median: s[Math.floor(s.length / 2)], p95: s[Math.min(s.length - 1, Math.floor(s.length * 0.95))] };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const figure = (value) => value.toFixed(2).padStart(9);

// Clicks a tab's button and times it through style and layout, as before a paint.
function visit(page, tab) {
  return page.evaluate((t) => {
    const start = performance.now();
    document.querySelector(`.nav-btn[data-tab="${t}"]`).click();
    void document.body.offsetHeight; // style and layout, as before a paint
    return performance.now() - start;
  }, tab);
}

function leaveFor(page, tab) {
  return page.evaluate((t) => document.querySelector(`.nav-btn[data-tab="${t}"]`).click(), tab);
}

// Clicks a tab's button and times it until the next frame has been produced.
function visitToFrame(page, tab) {
  return page.evaluate(
    (t) =>
      new Promise((resolve) => {
        const start = performance.now();
        document.querySelector(`.nav-btn[data-tab="${t}"]`).click();
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start)));
      }),
    tab,
  );
}

const app = await startApp({ freshContexts: true });
const data = tenYears(new Date(2026, 7, 5));

// Dates read the data set's last day, moving on from there; timers and
// performance.now are the browser's own.
const PIN_DATE = `{
  const RealDate = Date;
  const offset = ${zonedTime('2026-08-05T14:00:00').getTime()} - RealDate.now();
  globalThis.Date = class extends RealDate {
    constructor(...args) {
      if (args.length === 0) super(RealDate.now() + offset);
      else super(...args);
    }
    static now() {
      return RealDate.now() + offset;
    }
  };
}`;

async function start() {
  const page = await app.open({ storage: data, clock: false, init: PIN_DATE });
  await page.evaluate(() => document.querySelector('#guideOverlay')?.classList.remove('show'));
  return page;
}

// First visits, each tab once per fresh start, the timer tab (no render) in between.
const first = Object.fromEntries(TABS.map((tab) => [tab, []]));
for (let i = 0; i < STARTS; i++) {
  const page = await start();
  for (const tab of TABS) {
    await leaveFor(page, tab === 'timer' ? 'today' : 'timer');
    first[tab].push(await visit(page, tab));
  }
  await page.context().close();
}

const page = await start();
console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}, ${ROUNDS} rounds per tab, first visits over ${STARTS} starts`);
console.log(`${'tab'.padEnd(10)} ${'first'.padStart(9)} ${'min ms'.padStart(9)} ${'median'.padStart(9)} ${'p95'.padStart(9)} ${'frame'.padStart(9)}`);
for (const tab of TABS) {
  const other = tab === 'timer' ? 'today' : 'timer';
  const samples = [];
  for (let round = 0; round < ROUNDS + 3; round++) {
    await leaveFor(page, other);
    const time = await visit(page, tab);
    if (round >= 3) samples.push(time);
  }
  // Apart from the samples above, so that those are taken as they always were.
  const frames = [];
  for (let round = 0; round < Math.ceil(ROUNDS / 3); round++) {
    await leaveFor(page, other);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));
    frames.push(await visitToFrame(page, tab));
  }
  const { min, median: mid, p95 } = stats(samples);
  console.log(`${tab.padEnd(10)} ${figure(median(first[tab]))} ${figure(min)} ${figure(mid)} ${figure(p95)} ${figure(median(frames))}`);
}

// A 🔔 click adds an alarm and builds the today tab's rows again; the next
// click takes it back, so every round starts from the same data.
await visit(page, 'today');
const rebuilds = [];
for (let round = 0; round < ROUNDS + 3; round++) {
  const time = await page.evaluate(async () => {
    const start = performance.now();
    document.querySelector('#todaySchedule .add-alarm-btn').click();
    // The views are drawn in the microtask the change queued; this waits for it.
    await null;
    void document.body.offsetHeight;
    return performance.now() - start;
  });
  if (round >= 3) rebuilds.push(time);
}
const rebuilt = stats(rebuilds);
console.log(`${'today 🔔'.padEnd(10)} ${''.padStart(9)} ${figure(rebuilt.min)} ${figure(rebuilt.median)} ${figure(rebuilt.p95)}`);

// The holiday overview on the check tab. Each action is timed from its click
// through the redraw its change queued and the style and layout pass after it.
await visit(page, 'check');
/** Prints and returns the median of clicks on the selectors in turn. */
async function timeClicks(name, selectors) {
  const samples = [];
  for (let round = 0; round < ROUNDS + 3; round++) {
    const time = await page.evaluate(async (selector) => {
      const start = performance.now();
      document.querySelector(selector).click();
      await null;
      void document.body.offsetHeight;
      return performance.now() - start;
    }, selectors[round % selectors.length]);
    if (round >= 3) samples.push(time);
  }
  const { min, median: mid, p95 } = stats(samples);
  console.log(`${name.padEnd(10)} ${''.padStart(9)} ${figure(min)} ${figure(mid)} ${figure(p95)}`);
  return mid;
}
const tick = await timeClicks('check ✓', ['#taskList input[data-task="t0"]']);
await timeClicks('month ‹ ›', ['[data-month-step="-1"]', '[data-month-step="1"]']);
await timeClicks('day tap', ['#ovCalendar tr:nth-child(2) [data-day]', '#ovCalendar tr:nth-child(3) [data-day]']);
// The overview's own share of a tick: the same ticks with its calendar,
// figures and reading boxes taken out of the page, whose views then draw
// nothing (the figures are still worked out once).
await page.evaluate(() => document.querySelectorAll('#ovCalendar, #ovFigures, #ovReading').forEach((box) => box.remove()));
const bare = await timeClicks('check ✓ -ov', ['#taskList input[data-task="t0"]']);
console.log(`${'overview'.padEnd(10)} ${''.padStart(9)} ${''.padStart(9)} ${figure(tick - bare)}   (its share of a tick's median)`);
if (page.errors.length) console.log('page errors:', page.errors);
await app.close();

// The overview's figures themselves, in node: the check-in record and the
// reading log each walked once, and a month of the calendar from them.
const today = '2026-08-05';
const records = Object.fromEntries(Object.entries(data).map(([key, value]) => [key.replace(/^qingchuan_|_v1$/g, ''), value]));
const passes = { 'check-ins': [], reading: [], month: [] };
for (let round = 0; round < ROUNDS + 3; round++) {
  const at = performance.now();
  const figures = holidayFigures(records.tasks, records.taskcheck, records.profile, today);
  const afterFigures = performance.now();
  holidayReading(records.reading, records.readingplans, holidayStart(records.profile), '2026-08-03', today);
  const afterReading = performance.now();
  calendarMonth(figures, milestonesByDate(records.shortterm, records.milestone, today), { year: 2026, month: 7 });
  const afterMonth = performance.now();
  if (round < 3) continue;
  passes['check-ins'].push(afterFigures - at);
  passes.reading.push(afterReading - afterFigures);
  passes.month.push(afterMonth - afterReading);
}
console.log('');
console.log('the overview\'s figures in node (ms):');
for (const [name, samples] of Object.entries(passes)) {
  const { min, median: mid, p95 } = stats(samples);
  console.log(`${name.padEnd(10)} ${''.padStart(9)} ${figure(min)} ${figure(mid)} ${figure(p95)}`);
}

console.log('');
printPageTransfer();
