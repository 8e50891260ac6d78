#!/usr/bin/env node
// What a browser test pays to open the planner, in processor time: a page in a
// fresh Chromium context against a page in the context the last test handed
// back (the harness's `app.open` after `page.context().close()`). Each page is
// opened with a named profile, its settings tab clicked, and closed again, as
// most browser tests do. Processor time is read for the whole machine from
// /proc/stat (Chromium's processes and Playwright's side alike), so run it on
// an otherwise idle machine. Not a test: nothing here passes or fails.
//
//   npm run build && node benchmarks/open-cost.mjs [pages]
import { readFileSync } from 'node:fs';
import { startApp } from '../tests/lib/app.mjs';

const PAGES = Number(process.argv[2] ?? 20);
const PROFILE = { qingchuan_profile_v1: { name: '小雨' } };

/** Busy processor time of the whole machine so far, in ms. */
function busyMs() {
  const [user, nice, system, , , irq, softirq] = readFileSync('/proc/stat', 'utf8').split('\n')[0].split(/\s+/).slice(1).map(Number);
  return ((user + nice + system + irq + softirq) * 1000) / 100;
}

async function openAndClose(app) {
  const page = await app.open({ storage: PROFILE });
  await page.click('.nav-btn[data-tab="settings"]');
  await page.context().close();
}

/** Median processor time per page, in fresh contexts or in handed-back ones. */
async function measure(freshContexts) {
  const app = await startApp({ freshContexts });
  await openAndClose(app); // the first page warms the browser up in both modes
  const costs = [];
  for (let i = 0; i < PAGES; i++) {
    const before = busyMs();
    await openAndClose(app);
    costs.push(busyMs() - before);
  }
  await app.close();
  costs.sort((a, b) => a - b);
  return costs[Math.floor(costs.length / 2)];
}

const handedBack = await measure(false);
const fresh = await measure(true);
console.log(`processor time per page opened, its settings tab clicked and closed (median of ${PAGES}):`);
console.log(`  fresh context        ${Math.round(fresh)} ms`);
console.log(`  context handed back  ${Math.round(handedBack)} ms`);
