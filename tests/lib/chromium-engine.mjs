// The journeys' engine on Chromium: the built page through the browser
// harness, with Playwright's fake clock. A reload stands for a restart. The
// desktop's side is played by doubles: notifications are recorded in the page,
// downloads are saved into a scratch folder, and since headless Chromium shows
// no print dialog, the print call itself is what counts as the dialog opening.
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { readStorage, startApp } from './app.mjs';
import { looksSame } from './screen-compare.mjs';

// Stands in for the desktop: a granted Notification that records what it is
// asked to show, and a print() that records whether the page was marked for
// printing while it ran and whether it returned.
const DESKTOP_DOUBLES = `
  window.__shownNotifications = [];
  window.Notification = class {
    static permission = 'granted';
    static requestPermission() { return Promise.resolve('granted'); }
    constructor(title, options = {}) { window.__shownNotifications.push({ summary: String(title), body: String(options.body ?? '') }); }
    close() {}
  };
  window.__prints = [];
  const printPage = window.print.bind(window);
  window.print = () => {
    const call = { marked: document.body.classList.contains('printing-module'), returned: false };
    window.__prints.push(call);
    printPage();
    call.returned = true;
  };`;

const DAY_START = '2026-08-05T10:00:30';

/** Starts Chromium; `engine()` makes one engine per journey. Call `close` when done. */
export async function startChromiumEngines() {
  const app = await startApp();
  return {
    close: () => app.close(),
    engine: () => chromiumEngine(app),
  };
}

function chromiumEngine(app) {
  const scratch = mkdtempSync(join(tmpdir(), 'qingchuan-journey-'));
  const downloadsDir = join(scratch, 'Downloads');
  mkdirSync(downloadsDir);
  const dialogs = [];
  const saving = [];
  let page;

  const engine = {
    scratch,

    async open() {
      page = await app.open({ storage: {}, time: DAY_START, init: DESKTOP_DOUBLES });
      page.on('dialog', async (dialog) => {
        dialogs.push(dialog.message());
        await dialog.accept();
      });
      page.on('download', (download) => {
        saving.push(download.saveAs(join(downloadsDir, download.suggestedFilename())));
      });
    },

    async seed(records) {
      await page.evaluate((entries) => {
        for (const [key, value] of Object.entries(entries)) {
          localStorage.setItem(key, typeof value === 'string' ? value : JSON.stringify(value));
        }
      }, records);
      await engine.restart();
    },

    async restart() {
      await page.reload();
    },

    async stop() {
      await page?.context().close();
      rmSync(scratch, { recursive: true, force: true });
    },

    // A click on an <option> is how a person picks it from a list; Playwright
    // picks it through its <select>.
    async click(selector) {
      const option = await page.$eval(selector, (el) => (el.tagName === 'OPTION' ? el.value : null));
      if (option === null) await page.click(selector);
      else await page.selectOption(`${selector.replace(/\s*option\[[^\]]*\]$/, '')}`, option);
    },

    type: (selector, text) => page.fill(selector, text),

    text: (selector) => page.evaluate((s) => document.querySelector(s)?.textContent ?? null, selector),

    run: (fn, arg) => page.evaluate(fn, arg),

    storage: () => readStorage(page),

    // A dialog follows a timer of the page, which the fake clock runs, or
    // real work such as reading a chosen file, which no clock hurries: the
    // clock moves on until the dialog shows, and past that the dialog itself
    // is awaited.
    async acceptDialog() {
      const shown = page.waitForEvent('dialog', { timeout: 20000 });
      shown.catch(() => {});
      try {
        await engine.waitUntil('a dialog', () => dialogs.length > 0, 10000);
      } catch {
        await shown;
      }
      return dialogs.shift();
    },

    clock: () => page.evaluate(() => {
      const d = new Date();
      const p = (n) => String(n).padStart(2, '0');
      return {
        key: `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`,
        utcKey: `${d.getUTCFullYear()}${p(d.getUTCMonth() + 1)}${p(d.getUTCDate())}`,
        weekday: (d.getDay() + 6) % 7, hh: d.getHours(), mm: d.getMinutes(), ss: d.getSeconds(), ms: d.getTime(),
      };
    }),

    /** Moves the fake clock a second at a time until the probe holds. */
    async waitUntil(what, probe, timeoutMs) {
      for (let waited = 0; ; waited += 1000) {
        const value = await probe();
        if (value) return value;
        if (waited >= timeoutMs) throw new Error(`timed out waiting for ${what}`);
        await page.clock.runFor(1000);
      }
    },

    letTimePass: (ms) => page.clock.runFor(ms),

    notifications: () => page.evaluate(() => window.__shownNotifications),

    async downloaded(name) {
      const path = join(downloadsDir, name);
      await engine.waitUntil(name, async () => {
        await Promise.all(saving);
        return readdirSync(downloadsDir).includes(name);
      }, 10000);
      return { path, bytes: readFileSync(path) };
    },

    downloads: async () => {
      await Promise.all(saving);
      return readdirSync(downloadsDir);
    },

    chooseFile: (selector, path) => page.setInputFiles(selector, path),

    async printFrom(selector) {
      // Scrolled to the button first, as a person would before clicking it.
      await page.locator(selector).scrollIntoViewIfNeeded();
      const below = await belowHeader(page);
      await page.mouse.move(0, page.viewportSize().height - 1);
      const before = join(scratch, 'before-print.png');
      writeFileSync(before, await page.screenshot({ clip: below, animations: 'disabled' }));
      await page.click(selector);
      await page.mouse.move(0, page.viewportSize().height - 1);
      const prints = await page.evaluate(() => window.__prints);
      const after = join(scratch, 'after-print.png');
      writeFileSync(after, await page.screenshot({ clip: below, animations: 'disabled' }));
      const marked = await page.evaluate(() => document.body.classList.contains('printing-module'));
      return {
        opened: prints.length === 1 && prints[0].marked,
        closed: prints.length === 1 && prints[0].returned,
        unchanged: !marked && looksSame(before, after),
      };
    },
  };
  return engine;
}

// The window below the header, whose clock moves every second.
function belowHeader(page) {
  return page.evaluate(() => {
    const top = Math.ceil(document.querySelector('.app-header').getBoundingClientRect().bottom);
    return { x: 0, y: top, width: innerWidth, height: innerHeight - top };
  });
}
