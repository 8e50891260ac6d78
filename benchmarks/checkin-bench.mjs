// Check tab render cost with ten years of history: 3,650 days of check-ins for
// 20 tasks (every day a check-in day, so the streak walks all of it) and 200
// milestones. Prints figures; it asserts nothing. The goal is well under one
// frame (16 ms) for a render.
//
//   npm run build && node benchmarks/checkin-bench.mjs [rounds]
//
// Two parts: the pure rules in node, and the tab in Chromium, where a render is
// timed from the navigation click through the style and layout pass that the
// browser needs before it can paint.
//
// Figures are wall-clock milliseconds: the minimum (the cost itself, as near
// as a busy machine lets us see it), the median and the 95th percentile. The
// machine's load average is printed with them, since other processes taking
// the core away show up in the median and the tail.
import { performance } from 'node:perf_hooks';
import os from 'node:os';
import { startApp } from '../tests/lib/app.mjs';
import { weekFigures, streakDays } from '../ui/src/rules/checkin.js';
import { orderedMilestones, weekMilestones } from '../ui/src/rules/milestones.js';

const ROUNDS = Number(process.argv[2]) || 100;
const WARM_UP = 5;
const DAYS = 3650;
const TASK_COUNT = 20;
const MILESTONE_COUNT = 200;

// Builds the data set in whichever realm runs it (node or the page), ending on
// that realm's own today so the streak covers all ten years.
function makeData(days, taskCount, milestoneCount) {
  const pad = (n) => (n < 10 ? '0' + n : String(n));
  const key = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
  const tasks = Array.from({ length: taskCount }, (_, i) => ({ id: 't' + i, name: '任务 ' + i, target: '≥' + i + '页', emoji: '📝' }));
  const taskCheck = {};
  let seed = 7;
  const random = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
  const today = new Date();
  for (let i = 0; i < days; i++) {
    const d = new Date(today.getFullYear(), today.getMonth(), today.getDate() - i);
    const map = {};
    for (const t of tasks) map[t.id] = random() < 0.7;
    taskCheck[key(d)] = map;
  }
  const shortTermMilestones = Array.from({ length: milestoneCount }, (_, i) => {
    const d = new Date(today.getFullYear(), today.getMonth(), today.getDate() + ((i * 37) % 400) - 200);
    return { date: key(d), name: '里程碑 ' + i };
  });
  const milestoneDone = {};
  shortTermMilestones.forEach((m, i) => {
    if (i % 3 === 0) milestoneDone[`${m.date}||${m.name}`] = true;
  });
  return { tasks, taskCheck, shortTermMilestones, milestoneDone, today: key(today) };
}

function row(label, samples) {
  const s = [...samples].sort((x, y) => x - y);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  const f = (x) => x.toFixed(3).padStart(9);
  console.log(`${label.padEnd(50)} ${f(s[0])} ${f(at(0.5))} ${f(at(0.95))}`);
}

const load = os.loadavg().map((x) => x.toFixed(1)).join(' ');
console.log(`check tab benchmark: ${DAYS} days × ${TASK_COUNT} tasks, ${MILESTONE_COUNT} milestones, ${ROUNDS} rounds`);
console.log(`machine: ${os.cpus().length} cores, load average ${load}`);
console.log(`${'(ms)'.padEnd(50)} ${'min'.padStart(9)} ${'median'.padStart(9)} ${'p95'.padStart(9)}`);

// The rules alone, in node.
{
  // Through JSON, as the page gets its records from storage: objects built
  // key by key have a different (slower) layout in V8 than parsed ones.
  const data = JSON.parse(JSON.stringify(makeData(DAYS, TASK_COUNT, MILESTONE_COUNT)));
  const measure = (fn) => {
    for (let i = 0; i < WARM_UP; i++) fn();
    const wall = [];
    for (let i = 0; i < ROUNDS; i++) {
      const t0 = performance.now();
      fn();
      wall.push(performance.now() - t0);
    }
    return wall;
  };
  let streak = 0;
  row('node: weekFigures', measure(() => weekFigures(data.tasks, data.taskCheck, data.today)));
  row('node: streakDays (3650-day walk)', measure(() => (streak = streakDays(data.taskCheck, data.today))));
  row('node: orderedMilestones (200)', measure(() => orderedMilestones(data.shortTermMilestones, data.milestoneDone, data.today)));
  row('node: weekMilestones (200)', measure(() => weekMilestones(data.shortTermMilestones, data.milestoneDone, data.today)));
  if (streak !== DAYS) throw new Error(`the data set should give a ${DAYS}-day streak, got ${streak}`);
}

// The tab in Chromium, on the real clock (the fake one would freeze performance.now).
const app = await startApp();
try {
  const page = await app.open({
    clock: false,
    init: `(() => {
      if (localStorage.getItem('qingchuan_taskcheck_v1')) return;
      const data = (${makeData.toString()})(${DAYS}, ${TASK_COUNT}, ${MILESTONE_COUNT});
      localStorage.setItem('qingchuan_profile_v1', JSON.stringify({ name: '小雨' }));
      localStorage.setItem('qingchuan_tasks_v1', JSON.stringify(data.tasks));
      localStorage.setItem('qingchuan_taskcheck_v1', JSON.stringify(data.taskCheck));
      localStorage.setItem('qingchuan_shortterm_v1', JSON.stringify(data.shortTermMilestones));
      localStorage.setItem('qingchuan_milestone_v1', JSON.stringify(data.milestoneDone));
    })()`,
  });
  await page.reload(); // the data is in place before the page script's first line

  // A round is two evaluates: an untimed set-up step (say, opening another tab
  // first) with its style and layout pass, then the timed step with its own.
  await page.evaluate(() => {
    const click = (selector) => document.querySelector(selector).click();
    const steps = {
      check: () => click('.nav-btn[data-tab="check"]'),
      today: () => click('.nav-btn[data-tab="today"]'),
      tick: () => click('#taskList input[data-task="t0"]'),
      milestone: () => click('#milestoneCheckList [data-milestone]'),
    };
    window.__benchStep = (step) => {
      const t0 = performance.now();
      steps[step]();
      void document.body.offsetHeight;
      return performance.now() - t0;
    };
  });
  async function inPage(setUp, step) {
    const wall = [];
    for (let i = 0; i < WARM_UP + ROUNDS; i++) {
      await page.evaluate((name) => window.__benchStep(name), setUp);
      const ms = await page.evaluate((name) => window.__benchStep(name), step);
      if (i >= WARM_UP) wall.push(ms);
    }
    return wall;
  }

  row('chromium: open check tab (from today) + layout', await inPage('today', 'check'));
  row('chromium: check tab again (already open) + layout', await inPage('check', 'check'));
  row('chromium: open today tab (from check) + layout', await inPage('check', 'today'));
  // A milestone toggle redraws the today card and the whole check tab; the
  // next round's toggle takes it back.
  row('chromium: milestone toggle (both tabs) + layout', await inPage('check', 'milestone'));
  // A tick also saves the whole tick record (about 1 MB of JSON for ten years)
  // into local storage before it redraws the week card and the milestone list.
  row('chromium: task tick (save + redraw) + layout', await inPage('check', 'tick'));

  await page.click('.nav-btn[data-tab="check"]');
  const shown = await page.evaluate(() => ({
    streak: document.querySelector('#streakBox b').textContent,
    stat: document.getElementById('weekStat').textContent,
    rows: document.querySelectorAll('#milestoneCheckList .milestone').length,
    tasks: document.querySelectorAll('#taskList .task').length,
  }));
  console.log(`shown: streak ${shown.streak} days · ${shown.stat} · ${shown.tasks} task rows · ${shown.rows} milestone rows`);
  if (page.errors.length) console.log('page errors:', page.errors);
  await page.context().close();
} finally {
  await app.close();
}
