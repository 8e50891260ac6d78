// Every tab with ten years of data: 3,650 days of check-ins for 20 tasks,
// 20,000 reading entries over 50 books, 500 routine rows, 200 alarms and 200
// milestones. Prints the time from a tab's navigation click through the style
// and layout pass the browser needs before it can paint, and the page's
// transferred size. It asserts nothing; the goal is one frame (16 ms) per tab.
//
//   npm run build && node benchmarks/ten-years-bench.mjs [rounds]
import os from 'node:os';
import { readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { readFileSync } from 'node:fs';
import { startApp } from '../tests/lib/app.mjs';

const ROUNDS = Number(process.argv[2]) || 30;
const TABS = ['today', 'check', 'timer', 'read', 'settings'];

/** The ten-year data set, keyed by storage key, ending on 2026-08-05. */
function tenYears() {
  const pad = (n) => String(n).padStart(2, '0');
  const key = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
  const today = new Date(2026, 7, 5);
  const dayKey = (i) => key(new Date(today.getFullYear(), today.getMonth(), today.getDate() - i));
  let seed = 11;
  const random = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
  const tasks = Array.from({ length: 20 }, (_, i) => ({ id: `t${i}`, name: `任务${i}`, target: '1页', emoji: '📝' }));
  const taskCheck = {};
  for (let i = 0; i < 3650; i++) taskCheck[dayKey(i)] = Object.fromEntries(tasks.map((t) => [t.id, random() < 0.7]));
  const plans = Array.from({ length: 50 }, (_, i) => ({ id: `book${i}`, name: `书${i}`, mode: 'pages', daily: 10, total: 100000, startDate: dayKey(3650) }));
  const reading = Array.from({ length: 20000 }, (_, i) => ({ bookId: `book${i % 50}`, date: dayKey(Math.floor(random() * 3650)), amount: 1 + (i % 20) }));
  const schedule = Array.from({ length: 500 }, (_, i) => ({
    time: `${pad(6 + (i % 16))}:00-${pad(6 + (i % 16))}:30`, content: `作息${i}`, emoji: '📖', type: ['学习', '运动', '娱乐', '休息'][i % 4], day: ['每天', '工作日', '节假日'][i % 3],
  }));
  const alarms = Array.from({ length: 200 }, (_, i) => ({ time: `${pad(i % 24)}:${pad((i * 7) % 60)}`, content: `提醒${i}`, enabled: i % 5 !== 0, repeat: ['daily', 'weekday', 'weekend', 'once'][i % 4] }));
  const shortTermMilestones = Array.from({ length: 200 }, (_, i) => ({ date: dayKey(200 - i * 2), name: `里程碑${i}` }));
  return {
    qingchuan_schedule_v1: schedule,
    qingchuan_tasks_v1: tasks,
    qingchuan_alarms_v1: alarms,
    qingchuan_taskcheck_v1: taskCheck,
    qingchuan_reading_v1: reading,
    qingchuan_shortterm_v1: shortTermMilestones,
    qingchuan_readingplans_v1: plans,
    qingchuan_milestone_v1: {},
    qingchuan_profile_v1: { name: '小雨', gender: '女', birthday: '2016-09-01', stage: '三年级', startDate: '2026-07-01' },
  };
}

function stats(samples) {
  const s = [...samples].sort((a, b) => a - b);
  return { min: s[0], median: s[Math.floor(s.length / 2)], p95: s[Math.min(s.length - 1, Math.floor(s.length * 0.95))] };
}

const app = await startApp();
// The real clock: the fake one would round performance.now() to whole milliseconds.
const page = await app.open({ storage: tenYears(), clock: false });
await page.evaluate(() => document.querySelector('#guideOverlay')?.classList.remove('show'));

console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}, ${ROUNDS} rounds per tab`);
console.log(`${'tab'.padEnd(10)} ${'min ms'.padStart(9)} ${'median'.padStart(9)} ${'p95'.padStart(9)}`);
for (const tab of TABS) {
  const samples = [];
  for (let round = 0; round < ROUNDS + 3; round++) {
    const other = tab === 'timer' ? 'today' : 'timer';
    await page.evaluate((t) => document.querySelector(`.nav-btn[data-tab="${t}"]`).click(), other);
    const ms = await page.evaluate((t) => {
      const start = performance.now();
      document.querySelector(`.nav-btn[data-tab="${t}"]`).click();
      void document.body.offsetHeight; // style and layout, as before a paint
      return performance.now() - start;
    }, tab);
    if (round >= 3) samples.push(ms);
  }
  const { min, median, p95 } = stats(samples);
  console.log(`${tab.padEnd(10)} ${min.toFixed(2).padStart(9)} ${median.toFixed(2).padStart(9)} ${p95.toFixed(2).padStart(9)}`);
}
if (page.errors.length) console.log('page errors:', page.errors);
await app.close();

const dist = new URL('../ui/dist/', import.meta.url).pathname;
const sizes = readdirSync(path.join(dist, 'assets'))
  .filter((name) => /^index-.*\.(js|css)$/.test(name))
  .map((name) => path.join('assets', name))
  .concat('index.html')
  .map((name) => {
    const bytes = readFileSync(path.join(dist, name));
    return { name, bytes: statSync(path.join(dist, name)).size, gzip: gzipSync(bytes).length };
  });
console.log('\npage transfer (bytes, gzip)');
for (const { name, bytes, gzip } of sizes) console.log(`${name.padEnd(34)} ${String(bytes).padStart(8)} ${String(gzip).padStart(8)}`);
const total = sizes.reduce((sum, s) => sum + s.bytes, 0);
console.log(`${'total'.padEnd(34)} ${String(total).padStart(8)} ${String(sizes.reduce((sum, s) => sum + s.gzip, 0)).padStart(8)}`);
