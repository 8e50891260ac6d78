// Check tab render cost with ten years of history: 3,650 days of check-ins for
// 20 tasks (every day a check-in day, so the streak walks all of it) and 200
// milestones. Prints figures; it asserts nothing. The goal is well under one
// frame (16 ms) for a render.
//
//   npm run build && node benchmarks/checkin-bench.mjs [rounds]
//
// Two parts: the pure rules in node, and the tab in Chromium, where a render is
// timed from the navigation click to the end of the synchronous handler
// (script and DOM building), and again including the style and layout pass
// that the browser needs before it can paint.
import { performance } from 'node:perf_hooks';
import { startApp } from '../tests/lib/app.mjs';
import { weekFigures, streakDays } from '../ui/src/week-progress.js';
import { orderedMilestones, weekMilestones } from '../ui/src/milestones.js';

const ROUNDS = Number(process.argv[2]) || 60;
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

function summary(samples) {
  const s = [...samples].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return { min: s[0], median: at(0.5), p95: at(0.95), max: s[s.length - 1] };
}

function row(label, samples) {
  const { min, median, p95, max } = summary(samples);
  const f = (x) => x.toFixed(3).padStart(8);
  console.log(`${label.padEnd(48)} ${f(min)} ${f(median)} ${f(p95)} ${f(max)}`);
}

console.log(`check tab benchmark: ${DAYS} days × ${TASK_COUNT} tasks, ${MILESTONE_COUNT} milestones, ${ROUNDS} rounds`);
// On a busy machine the minimum is the best estimate of the cost itself; the
// median and the tail show how much the other load added.
console.log(`${'(ms)'.padEnd(48)} ${'min'.padStart(8)} ${'median'.padStart(8)} ${'p95'.padStart(8)} ${'max'.padStart(8)}`);

// The rules alone, in node.
{
  const data = makeData(DAYS, TASK_COUNT, MILESTONE_COUNT);
  const time = (fn) => {
    const out = [];
    for (let i = 0; i < WARM_UP + ROUNDS; i++) {
      const t0 = performance.now();
      fn();
      if (i >= WARM_UP) out.push(performance.now() - t0);
    }
    return out;
  };
  let streak = 0;
  row('node: weekFigures', time(() => weekFigures(data.tasks, data.taskCheck, data.today)));
  row('node: streakDays (3650-day walk)', time(() => (streak = streakDays(data.taskCheck, data.today))));
  row('node: orderedMilestones', time(() => orderedMilestones(data.shortTermMilestones, data.milestoneDone, data.today)));
  row('node: weekMilestones', time(() => weekMilestones(data.shortTermMilestones, data.milestoneDone, data.today)));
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
  await page.reload(); // start with the data in place from the first script line on
  const result = await page.evaluate(
    ({ rounds, warmUp }) => {
      const checkButton = document.querySelector('.nav-btn[data-tab="check"]');
      const todayButton = document.querySelector('.nav-btn[data-tab="today"]');
      const script = [];
      const withLayout = [];
      const toggle = [];
      const today = [];
      for (let i = 0; i < warmUp + rounds; i++) {
        const t0 = performance.now();
        checkButton.click();
        const t1 = performance.now();
        void document.body.offsetHeight; // style and layout, as before a paint
        const t2 = performance.now();
        if (i >= warmUp) {
          script.push(t1 - t0);
          withLayout.push(t2 - t0);
        }
      }
      // A milestone toggle redraws the today card and the whole check tab; two
      // toggles leave the data as it was.
      for (let i = 0; i < warmUp + rounds; i++) {
        const button = document.querySelector('#milestoneCheckList [data-milestone]');
        const t0 = performance.now();
        button.click();
        void document.body.offsetHeight;
        if (i >= warmUp) toggle.push(performance.now() - t0);
        document.querySelector(`#milestoneCheckList [data-milestone="${CSS.escape(button.dataset.milestone)}"]`).click();
      }
      for (let i = 0; i < warmUp + rounds; i++) {
        const t0 = performance.now();
        todayButton.click();
        void document.body.offsetHeight;
        if (i >= warmUp) today.push(performance.now() - t0);
      }
      checkButton.click();
      return {
        script,
        withLayout,
        toggle,
        today,
        streak: document.querySelector('#streakBox b').textContent,
        stat: document.getElementById('weekStat').textContent,
        rows: document.querySelectorAll('#milestoneCheckList .milestone').length,
        tasks: document.querySelectorAll('#taskList .task').length,
      };
    },
    { rounds: ROUNDS, warmUp: WARM_UP },
  );
  row('chromium: check tab render (script)', result.script);
  row('chromium: check tab render + style/layout', result.withLayout);
  row('chromium: milestone toggle (both tabs) + layout', result.toggle);
  row('chromium: today tab render + layout', result.today);
  console.log(`shown: streak ${result.streak} days · ${result.stat} · ${result.tasks} task rows · ${result.rows} milestone rows`);
  if (page.errors.length) console.log('page errors:', page.errors);
  await page.context().close();
} finally {
  await app.close();
}
