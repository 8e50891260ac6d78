#!/usr/bin/env node
// Durability of the stored records on the real host: a scripted session of
// random actions through the window (ticks, milestones, reminder bells on the
// routine, reading entries added and deleted, profile and settings edits and
// saves, theme changes, visits to every tab), with the host killed by SIGKILL
// at a random moment after an action and started again on the same profile.
// Two ways of dying alternate at random:
//   tree - the host and its web and network processes at the same instant,
//          as a power cut or an out-of-memory kill of the session takes them;
//   ui   - the host (UI) process alone, as a crash; its web and network
//          processes then notice and end by themselves.
// After every kill: the storage database (copied) passes SQLite's integrity
// check; the page starts normally (start-up runs to its end, every tab
// renders, no uncaught error while they do); every stored record parses as
// JSON of its record's shape; and every record whose last write finished at
// least one second before the kill holds that write (a newer write may have
// landed too). Writes younger than a second are counted apart: they may be
// lost, and how many are shows how long WebKit holds writes back.
// Not a test: it prints figures.
//
//   node benchmarks/durability.mjs [kills, default 24] [--seed N]
import { spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import { isRunning, waitFor } from '../tests/integration/lib/host-session.mjs';
import { startJourney } from '../tests/integration/lib/journey.mjs';
import { addDays } from '../tests/journeys/journey.mjs';
import { seededRandom } from '../tests/lib/seeded-random.mjs';
import { descendants } from './lib/processes.mjs';

const args = process.argv.slice(2);
const seedAt = args.indexOf('--seed');
const seed = seedAt >= 0 ? Number(args.splice(seedAt, 2)[1]) : Date.now() % 100000;
const kills = Number(args[0] ?? 24);

// Seeded, so a run that finds a fault can be repeated.
const { random, pick, between } = seededRandom(seed);

const SHAPES = {
  qingchuan_schedule_v1: 'list',
  qingchuan_tasks_v1: 'list',
  qingchuan_alarms_v1: 'list',
  qingchuan_taskcheck_v1: 'object',
  qingchuan_reading_v1: 'list',
  qingchuan_milestone_v1: 'object',
  qingchuan_shortterm_v1: 'list',
  qingchuan_readingplans_v1: 'list',
  qingchuan_profile_v1: 'object',
  // The theme choice, kept under this bare key by existing installations.
  undefined: 'string',
};
const KEYS = Object.keys(SHAPES);

function shapeOk(key, text) {
  if (text === null) return true; // never written yet
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    return false;
  }
  const shape = SHAPES[key];
  if (shape === 'list') return Array.isArray(value);
  if (shape === 'object') return value !== null && typeof value === 'object' && !Array.isArray(value);
  return typeof value === 'string';
}

function startRecords(today) {
  return {
    qingchuan_profile_v1: { name: '小雨', gender: '女', birthday: '2018-05-01', stage: '二年级升三年级', startDate: addDays(today, -10) },
    qingchuan_schedule_v1: [
      { time: '07:30', content: '起床洗漱', emoji: '🌅', cat: '生活', day: 'all' },
      { time: '08:30', content: '暑假作业', emoji: '📝', cat: '学习', day: 'all' },
      { time: '10:00', content: '户外运动', emoji: '⚽', cat: '运动', day: 'all' },
      { time: '14:00', content: '阅读时间', emoji: '📖', cat: '阅读', day: 'all' },
      { time: '16:00', content: '练琴', emoji: '🎹', cat: '兴趣', day: 'all' },
      { time: '21:00', content: '睡觉', emoji: '🌙', cat: '生活', day: 'all' },
    ],
    qingchuan_tasks_v1: [
      { id: 'hw', name: '暑假作业', target: '≥5页', emoji: '📝' },
      { id: 'math', name: '口算', target: '1页', emoji: '🔢' },
      { id: 'read', name: '阅读', target: '≥30分钟', emoji: '📖' },
      { id: 'sport', name: '跳绳', target: '300个', emoji: '🪢' },
    ],
    qingchuan_alarms_v1: [{ time: '08:25', content: '准备写作业', enabled: true, repeat: 'daily' }],
    qingchuan_taskcheck_v1: {},
    qingchuan_reading_v1: [{ bookId: 'b1', date: addDays(today, -1), amount: 12 }],
    qingchuan_milestone_v1: {},
    qingchuan_shortterm_v1: [
      { date: addDays(today, -2), name: '背完乘法口诀' },
      { date: today, name: '读完一本书' },
      { date: addDays(today, 3), name: '学会游泳' },
    ],
    qingchuan_readingplans_v1: [
      { id: 'b1', name: '父与子', mode: 'pages', daily: 15, total: 200, startDate: addDays(today, -5) },
      { id: 'b2', name: '小王子', mode: 'minutes', daily: 30, total: 600, startDate: addDays(today, -5) },
    ],
    undefined: '"cool"',
  };
}

// Records every local-storage write the page makes, with the wall-clock time
// at which the write call returned (the page and this script share the clock).
const WRITE_RECORDER = `if (!window.__writeLog) {
    window.__writeLog = [];
    const set = Storage.prototype.setItem;
    const remove = Storage.prototype.removeItem;
    Storage.prototype.setItem = function (key, value) {
      set.call(this, key, value);
      if (this === localStorage) window.__writeLog.push([String(key), String(value), Date.now()]);
    };
    Storage.prototype.removeItem = function (key) {
      remove.call(this, key);
      if (this === localStorage) window.__writeLog.push([String(key), null, Date.now()]);
    };
  }`;
const TAKE_WRITES = 'const l = window.__writeLog || []; window.__writeLog = []; return l;';
const RAW_RECORDS = 'return arguments[0].map((k) => localStorage.getItem(k));';

const NAMES = ['小雨', '小雪', '晴晴', '川川', '乐乐', '朵朵'];
const TASK_NAMES = ['暑假作业', '口算', '阅读', '跳绳', '练字', '背古诗', '英语听力'];

// Rows low on a long page can sit under the fixed bottom bar, and a field high
// on it under the sticky header, where WebDriver calls them not interactable or
// covered; a user scrolls them to the middle first, and so does this (for an
// option, its select).
async function centre(host, selector) {
  await host.execute(`const el = document.querySelector(arguments[0]);
    (el?.tagName === 'OPTION' ? el.parentElement : el)?.scrollIntoView({ block: 'center' });`, selector);
}

// What is drawn at the middle of the element (a select's, for an option),
// to tell why a click did not reach it.
const ON_TOP = `const el = document.querySelector(arguments[0]);
  const r = (el.tagName === 'OPTION' ? el.parentElement : el).getBoundingClientRect();
  const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return top ? top.tagName.toLowerCase() + (top.id ? '#' + top.id : '') + (top.className ? '.' + String(top.className).trim().replace(/ +/g, '.') : '') : 'nothing';`;

async function click(host, selector) {
  await centre(host, selector);
  try {
    await host.click(selector);
  } catch (error) {
    const onTop = await host.execute(ON_TOP, selector).catch(() => 'unknown');
    throw new Error(`${selector} (under ${onTop}): ${error.message.split('\n')[0]}`, { cause: error });
  }
}

async function type(host, selector, text) {
  await centre(host, selector);
  await host.type(selector, text);
}

async function onTab(host, tab) {
  const active = await host.execute(`return document.querySelector('.nav-btn.active')?.dataset.tab`);
  if (active !== tab) await click(host, `.nav-btn[data-tab="${tab}"]`);
}

/** Selectors of the shown elements matching `selector`, each made unique by one of its data attributes. */
function candidates(host, selector, attribute) {
  return host.execute(`return [...document.querySelectorAll(arguments[0])]
      .filter((e) => e.getClientRects().length > 0)
      .map((e) => arguments[0] + '[' + arguments[1] + '="' + CSS.escape(e.getAttribute(arguments[1])) + '"]');`,
  selector, attribute);
}

const ACTIONS = [
  ['tick a task', 5, async (host) => {
    await onTab(host, 'check');
    const list = await candidates(host, '#taskList input', 'data-task');
    if (list.length) await click(host, pick(list));
  }],
  ['toggle a milestone', 2, async (host) => {
    await onTab(host, 'check');
    const list = await candidates(host, '#milestoneCheckList button', 'data-milestone');
    if (list.length) await click(host, pick(list));
  }],
  ['bell on a routine row', 2, async (host) => {
    await onTab(host, 'today');
    const list = await candidates(host, '#todaySchedule .add-alarm-btn', 'data-idx');
    if (list.length) await click(host, pick(list));
  }],
  ['add a reading entry', 3, async (host) => {
    await onTab(host, 'read');
    await click(host, `#readBook option[value="${pick(['b1', 'b2'])}"]`);
    await type(host, '#readAmount', String(between(1, 40)));
    await click(host, '#readForm button[type="submit"]');
  }],
  ['delete a reading entry', 2, async (host) => {
    await onTab(host, 'read');
    const list = await candidates(host, '#readLogList button.del', 'data-logidx');
    if (list.length) await click(host, pick(list));
  }],
  ['edit and save the profile', 1, async (host) => {
    await onTab(host, 'settings');
    await type(host, '[data-pf="name"]', pick(NAMES));
    await click(host, '#saveProfile');
  }],
  ['edit a task and save settings', 1, async (host) => {
    await onTab(host, 'settings');
    const list = await candidates(host, '#setTasks input[data-tfield="name"]', 'data-idx');
    if (list.length) await type(host, pick(list), pick(TASK_NAMES));
    await click(host, '#saveSettings');
  }],
  ['switch an alarm and save settings', 1, async (host) => {
    await onTab(host, 'settings');
    const list = await candidates(host, '#setAlarms input[data-afield="enabled"]', 'data-idx');
    if (list.length) await click(host, pick(list));
    await click(host, '#saveSettings');
  }],
  ['switch the theme', 2, async (host) => {
    const list = await candidates(host, '.theme-btn', 'data-theme');
    if (list.length) await click(host, pick(list));
  }],
  ['visit the timer tab', 1, async (host) => onTab(host, 'timer')],
];
const WEIGHTED = ACTIONS.flatMap((action) => Array(action[1]).fill(action));

/** SQLite's own verdict on a copy of the storage database, and the keys it holds. */
function checkDatabase(dataDir) {
  const folder = join(dataDir, 'com.qingchuan.app', 'localstorage');
  const db = join(folder, 'qingchuan_app_0.localstorage');
  if (!existsSync(db)) return { integrity: 'no database yet', keys: 0 };
  const copy = mkdtempSync(join(tmpdir(), 'qingchuan-db-'));
  try {
    for (const suffix of ['', '-wal']) if (existsSync(db + suffix)) cpSync(db + suffix, join(copy, `db${suffix}`));
    const run = spawnSync('/usr/bin/python3', ['-c', `
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
print(c.execute('PRAGMA integrity_check').fetchone()[0])
print(c.execute('SELECT COUNT(*) FROM ItemTable').fetchone()[0])
`, join(copy, 'db')], { encoding: 'utf8' });
    const [integrity, keys] = run.stdout.trim().split('\n');
    return { integrity: integrity ?? run.stderr.trim(), keys: Number(keys) };
  } finally {
    rmSync(copy, { recursive: true, force: true });
  }
}

/** Start-up ran to its end and every tab renders without an uncaught error. */
async function checkStart(host, tasks) {
  const problems = [];
  await host.execute(`window.__startErrors = [];
    addEventListener('error', (e) => window.__startErrors.push(String(e.message)));
    addEventListener('unhandledrejection', (e) => window.__startErrors.push(String(e.reason)));`);
  const started = await host.execute(`return Boolean(window.__alarmTimer) &&
    !document.getElementById('dateBadge').textContent.includes('加载中') &&
    !document.querySelector('.guide-overlay.show, #guideOverlay.show')`);
  if (!started) problems.push('start-up did not run to its end');
  for (const tab of ['today', 'check', 'timer', 'read', 'settings']) {
    await host.click(`.nav-btn[data-tab="${tab}"]`);
    const shown = await host.execute(`const p = document.getElementById('tab-' + arguments[0]);
      return p.classList.contains('active') && p.getClientRects().length > 0 && p.textContent.trim().length > 0`, tab);
    if (!shown) problems.push(`the ${tab} tab did not render`);
  }
  const rows = await host.execute('return document.querySelectorAll("#taskList input[data-task]").length');
  if (rows !== tasks) problems.push(`the check tab shows ${rows} tasks, the store has ${tasks}`);
  const errors = await host.execute('return window.__startErrors');
  if (errors.length) problems.push(`uncaught errors: ${errors.join(' | ')}`);
  await host.click('.nav-btn[data-tab="today"]');
  return problems;
}

const figures = {
  runs: 0, kills: { tree: 0, ui: 0 }, actions: 0, dialogs: 0, writes: 0, recordsChecked: 0, recordsLost: 0,
  unreadable: 0, badStarts: 0, badDatabases: 0, young: { tree: [0, 0], ui: [0, 0] }, childrenExit: [],
};
const details = [];
const journey = await startJourney();
try {
  let host = await journey.start();
  const today = (await host.clock()).key;
  const records = startRecords(today);
  await host.execute(`for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, typeof v === 'string' ? v : JSON.stringify(v));`,
    records);
  // Settled on disk before the first kill: the first run starts from these.
  await delay(1500);
  await host.reload();
  let confirmed = await host.execute(RAW_RECORDS, KEYS);

  for (let run = 1; run <= kills; run += 1) {
    figures.runs += 1;
    await host.execute(WRITE_RECORDER);
    const writes = [];
    const count = between(4, 22);
    for (let i = 0; i < count; i += 1) {
      const [name, , act] = pick(WEIGHTED);
      try {
        await act(host);
      } catch (error) {
        details.push(`run ${run}: "${name}" failed: ${error.message.split('\n')[0]}`);
      }
      figures.actions += 1;
      const dialog = await host.dialogText();
      if (dialog !== null) {
        figures.dialogs += 1;
        await host.command('POST', '/alert/accept', {});
      }
      writes.push(...await host.execute(TAKE_WRITES));
    }
    // A random moment after the last action: inside and beyond the time
    // WebKit may hold a write back.
    await delay(between(0, 1600));
    writes.push(...await host.execute(TAKE_WRITES));
    const mode = random() < 0.5 ? 'tree' : 'ui';
    const pid = host.session.hostPid;
    const children = descendants(pid);
    const killedAt = Date.now();
    if (mode === 'tree') for (const child of children) process.kill(child, 'SIGKILL');
    process.kill(pid, 'SIGKILL');
    figures.kills[mode] += 1;
    figures.writes += writes.length;
    await waitFor('the host and its helpers to end', () => !isRunning(pid) && children.every((child) => !isRunning(child)), 10000, 10);
    if (mode === 'ui') figures.childrenExit.push(Date.now() - killedAt);

    const database = checkDatabase(journey.home.data);
    if (database.integrity !== 'ok') {
      figures.badDatabases += 1;
      details.push(`run ${run}: database check: ${database.integrity}`);
    }

    await journey.host.close();
    host = await journey.start();
    const raw = await host.execute(RAW_RECORDS, KEYS);
    const tasks = JSON.parse(raw[KEYS.indexOf('qingchuan_tasks_v1')] ?? '[]').length;
    const startProblems = await checkStart(host, tasks);
    if (startProblems.length) {
      figures.badStarts += 1;
      details.push(`run ${run}: ${startProblems.join('; ')}`);
    }

    for (const [k, key] of KEYS.entries()) {
      figures.recordsChecked += 1;
      if (!shapeOk(key, raw[k])) {
        figures.unreadable += 1;
        details.push(`run ${run}: ${key} is unreadable: ${String(raw[k]).slice(0, 80)}`);
      }
      const own = writes.filter(([w]) => w === key);
      const settled = own.filter(([, , at]) => at <= killedAt - 1000);
      const young = own.filter(([, , at]) => at > killedAt - 1000);
      const baseline = settled.length ? settled[settled.length - 1][1] : confirmed[k];
      const allowed = [baseline, ...young.map(([, value]) => value)];
      if (!allowed.includes(raw[k])) {
        figures.recordsLost += 1;
        const age = settled.length ? `${killedAt - settled[settled.length - 1][2]} ms` : 'before this run';
        details.push(`run ${run} (${mode} kill): ${key} lost its write made ${age} before the kill`);
      }
      if (young.length) {
        figures.young[mode][0] += 1;
        if (raw[k] !== young[young.length - 1][1]) figures.young[mode][1] += 1;
      }
    }
    confirmed = raw;
    process.stdout.write(`run ${run}/${kills}: ${count} actions, ${writes.length} writes, ${mode} kill\n`);
  }
} finally {
  await journey.stop();
}

const exits = figures.childrenExit.sort((a, b) => a - b);
console.log(`\nseed ${seed}`);
console.log(`runs                                   ${figures.runs}`);
console.log(`kills (SIGKILL)                        ${figures.kills.tree + figures.kills.ui} (whole tree ${figures.kills.tree}, UI process alone ${figures.kills.ui})`);
console.log(`actions                                ${figures.actions} (dialogs answered: ${figures.dialogs})`);
console.log(`writes recorded                        ${figures.writes}`);
console.log(`records checked                        ${figures.recordsChecked}`);
console.log(`records lost (write ≥ 1 s old)         ${figures.recordsLost}`);
console.log(`records unreadable or of a wrong shape ${figures.unreadable}`);
console.log(`databases failing integrity_check      ${figures.badDatabases}`);
console.log(`starts with a problem                  ${figures.badStarts}`);
for (const mode of ['tree', 'ui']) {
  const [young, lost] = figures.young[mode];
  console.log(`records written < 1 s before a ${mode.padEnd(4)} kill ${young}, of which that last write was lost: ${lost}`);
}
if (exits.length) console.log(`UI alone killed: web and network processes ended after ${exits[0]}–${exits[exits.length - 1]} ms (median ${exits[Math.floor(exits.length / 2)]} ms)`);
for (const line of details) console.log(`  ${line}`);
