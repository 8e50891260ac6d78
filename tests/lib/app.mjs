// Browser harness for the built page: a loopback server for ui/dist and Debian's
// Chromium driven by playwright-core. Each `open` gets a browser context of its
// own (its own local storage), seeded before the page script runs, with
// Playwright's fake clock installed and a fixed time zone. A reload keeps the
// storage, so it stands for a restart of the app.
//
// A new context costs about a second of processor time (a renderer process of
// its own that loads the fonts anew), and the tests open hundreds. So a context
// the test closes is handed back instead, and the next `open` with the same
// options takes it again once Playwright has reset it, as its own test runner
// does between tests: the page back on a blank document; local storage, session
// storage, IndexedDB, service workers, cookies and the cache cleared; init
// scripts, routes, dialog handlers and the fake clock removed; viewport and
// media as created. Only one context is lent at a time; a test that holds one
// while it opens another gets a fresh context for the second. The two calls
// that lend and take back (`_newContextForReuse`, `_disconnectFromReusedContext`)
// are playwright-core's own, outside its typed interface; the lockfile pins the
// version they were read from.
import { chromium } from 'playwright-core';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startStaticServer } from './static-server.mjs';

const DIST = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../ui/dist');

export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export const DEFAULT_TIME_ZONE = 'Asia/Shanghai';

/**
 * Starts the server and the browser; call `close` in an `after` hook. `dist`
 * is the page build to serve (benchmarks compare another build with this one).
 * `freshContexts` gives every `open` a context never used, as benchmarks of a
 * start need: a handed-back context keeps its renderer process warm, which the
 * app's own start never has.
 */
export async function startApp({ dist = DIST, freshContexts = false } = {}) {
  const server = await startStaticServer(dist);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });

  /**
   * Opens the planner.
   * - storage: { key: value } seeded into local storage once (objects are stored as JSON);
   *   the default leaves storage empty (a first start).
   * - time: the fake clock's start, a local time text such as '2026-08-05T10:00:00'
   *   in the given time zone, or a Date. Pass clock: false to keep the real clock.
   * - viewport, timezoneId, init (a script run before the page's own, on every load).
   * - serviceWorkers: 'allow' lets the page register its offline worker, which
   *   then fetches and caches every file of the page. Kept out by default: that
   *   costs each test's start a tenth more, and requests that pass through a
   *   worker are not seen by page.route.
   * Returns the page; `page.errors` collects uncaught errors and console errors.
   */
  async function open({
    storage = {},
    time = '2026-08-05T10:00:00',
    clock = true,
    timezoneId = DEFAULT_TIME_ZONE,
    viewport = { width: 1024, height: 720 },
    init = null,
    path: pagePath = 'index.html',
    serviceWorkers = 'block',
  } = {}) {
    const context = await newContext({ viewport, timezoneId, locale: 'zh-CN', acceptDownloads: true, serviceWorkers });
    const seeded = Object.fromEntries(
      Object.entries(storage).map(([key, value]) => [key, typeof value === 'string' ? value : JSON.stringify(value)]),
    );
    await context.addInitScript((entries) => {
      // Seed only on the first load of this tab, so a reload acts as a restart.
      if (sessionStorage.getItem('__seeded__')) return;
      sessionStorage.setItem('__seeded__', '1');
      localStorage.clear();
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }, seeded);
    if (init) await context.addInitScript(init);
    const page = context.pages()[0] ?? (await context.newPage());
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error && error.stack ? error.stack : error)));
    page.on('console', (message) => {
      if (message.type() === 'error') page.errors.push(message.text());
    });
    if (clock) await page.clock.install({ time: typeof time === 'string' ? zonedTime(time, timezoneId) : time });
    await page.goto(server.url + pagePath);
    return page;
  }

  let lent = null;

  /** The context last handed back, reset; a new one where that is lent or was made with other options. */
  async function newContext(options) {
    // The reset unregisters service workers, but a test that lets one in
    // watches it install from nothing: that takes a context never used.
    if (freshContexts || lent || options.serviceWorkers !== 'block') return browser.newContext(options);
    const context = await browser._newContextForReuse(options);
    lent = context;
    context.close = async () => {
      if (lent !== context) return;
      lent = null;
      // A clock the test paused is resumed as the context is handed back; done
      // here and waited for, it cannot land after the reset has removed the clock.
      const [page] = context.pages();
      if (page) await page.clock.resume().catch(() => {});
      await browser._disconnectFromReusedContext('the test closed its page');
    };
    return context;
  }

  async function close() {
    await browser.close();
    await server.close();
  }

  return { open, close, url: server.url };
}

/** The instant of a local wall-clock time ('2026-08-05T10:00:00') in a time zone. */
export function zonedTime(local, timeZone = DEFAULT_TIME_ZONE) {
  const asUtc = new Date(local + 'Z');
  const parts = new Intl.DateTimeFormat('en-US', {
    timeZone,
    hourCycle: 'h23',
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
    second: '2-digit',
  }).formatToParts(asUtc);
  const get = (type) => Number(parts.find((p) => p.type === type).value);
  const shown = Date.UTC(get('year'), get('month') - 1, get('day'), get('hour'), get('minute'), get('second'));
  return new Date(asUtc.getTime() - (shown - asUtc.getTime()));
}

/** Opens the planner a minute before the local time `time` (see `open` for the
 *  options) and holds the fake clock still at `time`, so that no timer fires
 *  unless the test moves the clock. */
export async function openHeld(app, time, options = {}) {
  const held = zonedTime(time, options.timezoneId);
  const page = await app.open({ ...options, time: new Date(held.getTime() - 60_000) });
  await page.clock.pauseAt(held);
  return page;
}

/**
 * Waits until the parts of the open tab that lay below the view when it
 * opened have been laid out: until then they keep a height they had before,
 * and what lies in them cannot be scrolled to. The browser lays them out
 * after the tab's first frame, whether or not the fake clock runs.
 * @param {import('playwright-core').Page} page
 */
export async function partsLaidOut(page) {
  await page.waitForFunction(() => !document.querySelector('.drawn-later'));
}

/**
 * Page functions that hold the browser's notices that a frame was drawn (the
 * page lays out what waits below the view on them, and hides a tab left for
 * another) and then send them, so that a test can look at the frame that
 * shows a tab first. Holding affects observers made from then on. Run in
 * Chromium by the helpers below, in the desktop window through WebDriver.
 */
export const FRAME_NOTICES = {
  hold: () => {
    window.heldNotices = [];
    window.IntersectionObserver = class {
      constructor(notice) { this.notice = notice; }
      observe() { window.heldNotices.push(this.notice); }
      disconnect() {}
    };
  },
  send: () => {
    for (const notice of window.heldNotices) notice([]);
  },
};

/** Holds the frame notices until `sendFrameNotices`. @param {import('playwright-core').Page} page */
export async function holdFrameNotices(page) {
  await page.evaluate(FRAME_NOTICES.hold);
}

/** Sends the notices `holdFrameNotices` held. @param {import('playwright-core').Page} page */
export async function sendFrameNotices(page) {
  await page.evaluate(FRAME_NOTICES.send);
}

/** Every local-storage entry of the page, JSON values parsed (raw text where not JSON). */
export async function readStorage(page) {
  const entries = await page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));
  const out = {};
  for (const [key, text] of Object.entries(entries)) {
    try {
      out[key] = JSON.parse(text);
    } catch {
      out[key] = text;
    }
  }
  return out;
}

/** Answers every message box of the page; returns the list of their texts. */
export function answerDialogs(page, { accept = true } = {}) {
  const seen = [];
  page.on('dialog', async (dialog) => {
    seen.push(dialog.message());
    if (accept) await dialog.accept();
    else await dialog.dismiss();
  });
  return seen;
}

/** The page's uncaught errors and console errors, minus the given patterns. */
export function unexpectedErrors(page, allow = []) {
  return page.errors.filter((text) => !allow.some((pattern) => pattern.test(text)));
}
