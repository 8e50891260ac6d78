// Reading tab render cost with a long log: 50 books and 20,000 log entries.
// Prints figures; it asserts nothing. The target is under 50 ms for a render
// of the whole tab (books, selector and the full log list) in Chromium.
//
//   npm run build && node benchmarks/reading-bench.mjs [rounds]
//
// Two parts: the rules in node (progress is one pass over the log whatever the
// number of books, which the 50- and 500-book rows show), and the tab in
// Chromium, timed from the navigation click to the end of the synchronous
// handler (script and DOM building) and again including the style and layout
// pass the browser needs before it can paint.
import { performance } from 'node:perf_hooks';
import { startApp } from '../tests/lib/app.mjs';
import { tallyLog, bookProgress } from '../ui/src/rules/reading.js';
import { sortedLog, readingCsv } from '../ui/src/rules/reading-log.js';

const ROUNDS = Number(process.argv[2]) || 30;
const WARM_UP = 3;
const BOOKS = 50;
const ENTRIES = 20000;

// Builds the data set in whichever realm runs it (node or the page). Totals
// are set so that a few books complete through the log at the first render.
function makeData(books, entries) {
  const pad = (n) => (n < 10 ? '0' + n : String(n));
  const modes = ['pages', 'chapters', 'time'];
  const plans = Array.from({ length: books }, (_, i) => ({
    id: 'book' + (1700000000000 + i),
    name: '书名 ' + i + ' · 《少年读物》',
    mode: modes[i % 3],
    daily: 10 + (i % 7),
    total: 1500 + i * 30,
    startDate: '2025-06-01',
  }));
  let seed = 11;
  const random = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
  const reading = Array.from({ length: entries }, () => {
    const d = new Date(2025, 5, 1 + Math.floor(random() * 430));
    return {
      bookId: plans[Math.floor(random() * books)].id,
      date: `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`,
      amount: 1 + Math.floor(random() * 10),
    };
  });
  return { plans, reading };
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

console.log(`reading tab benchmark: ${BOOKS} books, ${ENTRIES} log entries, ${ROUNDS} rounds`);
// On a busy machine the minimum is the best estimate of the cost itself; the
// median and the tail show how much the other load added.
console.log(`${'(ms)'.padEnd(48)} ${'min'.padStart(8)} ${'median'.padStart(8)} ${'p95'.padStart(8)} ${'max'.padStart(8)}`);

// The rules alone, in node.
{
  const time = (fn) => {
    const out = [];
    for (let i = 0; i < WARM_UP + ROUNDS; i++) {
      const t0 = performance.now();
      fn();
      if (i >= WARM_UP) out.push(performance.now() - t0);
    }
    return out;
  };
  for (const books of [BOOKS, BOOKS * 10]) {
    const data = makeData(books, ENTRIES);
    row(`node: progress of ${books} books (one log pass)`, time(() => {
      const tallies = tallyLog(data.reading);
      for (const plan of data.plans) bookProgress(plan, tallies.get(plan.id));
    }));
  }
  const data = makeData(BOOKS, ENTRIES);
  row('node: sortedLog (list order)', time(() => sortedLog(data.reading)));
  row('node: readingCsv (export text)', time(() => readingCsv(data.reading, data.plans)));
}

// The tab in Chromium, on the real clock (the fake one would freeze performance.now).
const app = await startApp();
try {
  const page = await app.open({
    clock: false,
    init: `(() => {
      if (localStorage.getItem('qingchuan_reading_v1')) return;
      const data = (${makeData.toString()})(${BOOKS}, ${ENTRIES});
      localStorage.setItem('qingchuan_profile_v1', JSON.stringify({ name: '小雨' }));
      localStorage.setItem('qingchuan_readingplans_v1', JSON.stringify(data.plans));
      localStorage.setItem('qingchuan_reading_v1', JSON.stringify(data.reading));
    })()`,
  });
  await page.reload(); // start with the data in place from the first script line on
  const result = await page.evaluate(
    ({ rounds, warmUp }) => {
      const readButton = document.querySelector('.nav-btn[data-tab="read"]');
      const script = [];
      const withLayout = [];
      const record = [];
      for (let i = 0; i < warmUp + rounds; i++) {
        const t0 = performance.now();
        readButton.click();
        const t1 = performance.now();
        void document.body.offsetHeight; // style and layout, as before a paint
        const t2 = performance.now();
        if (i >= warmUp) {
          script.push(t1 - t0);
          withLayout.push(t2 - t0);
        }
      }
      // Recording an entry saves the whole log and renders the tab again.
      const select = document.getElementById('readBook');
      select.value = select.options[1].value;
      for (let i = 0; i < warmUp + rounds; i++) {
        document.getElementById('readAmount').value = '1';
        const t0 = performance.now();
        document.getElementById('readForm').requestSubmit();
        void document.body.offsetHeight;
        if (i >= warmUp) record.push(performance.now() - t0);
      }
      return {
        script,
        withLayout,
        record,
        reading: document.querySelectorAll('#readingNow .rn-item').length,
        done: document.getElementById('doneCountTag').textContent,
        rows: document.querySelectorAll('#readLogList .read-log-item').length,
      };
    },
    { rounds: ROUNDS, warmUp: WARM_UP },
  );
  row('chromium: reading tab render (script)', result.script);
  row('chromium: reading tab render + style/layout', result.withLayout);
  row('chromium: record an entry (save + render + layout)', result.record);
  console.log(`shown: ${result.reading} books in progress · ${result.done} finished · ${result.rows} log rows`);
  if (page.errors.length) console.log('page errors:', page.errors);
  await page.context().close();
} finally {
  await app.close();
}
