// User journeys on the real host: a desktop (display, bus, home, notification
// service) that outlives several starts of the host, so a restart keeps the
// stored records, plus the few WebDriver element and dialog commands the
// journeys use on top of HostSession.
import { join } from 'node:path';

import { HostSession, makeHome, requirePrerequisites, startDesktop, waitFor } from './host-session.mjs';
import { startNotificationService } from './desktop-fixtures.mjs';

/** One home and desktop for a test file; `host` is the running window. */
export async function startJourney() {
  requirePrerequisites();
  const home = makeHome();
  let desktop;
  let notifications;
  try {
    desktop = await startDesktop(home);
    notifications = await startNotificationService(desktop, join(home.root, 'notifications.jsonl'));
  } catch (error) {
    await desktop?.stop();
    home.remove();
    throw error;
  }
  const journey = {
    home,
    desktop,
    notifications,
    downloads: join(home.home, 'Downloads'),
    host: null,
    /** Starts the host; `args` are its test-only options. */
    async start(args = []) {
      journey.host = new Window(await HostSession.start(desktop, { args }));
      return journey.host;
    },
    /** Closes the window as a user does and ends the host, then starts it
     *  again (with `args`, as `start` takes them). */
    async restart(args = []) {
      await journey.host.close();
      return journey.start(args);
    },
    async stop() {
      await journey.host?.close();
      await notifications?.stop();
      await desktop?.stop();
      home.remove();
    },
  };
  return journey;
}

/** The page in the host's window, through WebDriver. */
export class Window {
  constructor(session) {
    this.session = session;
  }

  execute(script, ...args) {
    return this.session.execute(script, ...args);
  }

  command(method, path, body) {
    return this.session.command(method, path, body);
  }

  /** Closes the window and ends the host (which goes on in the background
   *  with an alarm on), so that the next start is a new instance. */
  async close() {
    if (!this.session) return;
    try {
      await this.session.closeWindow();
    } catch {
      // Already gone.
    }
    await this.session.endAfterClose();
    await this.session.quit();
    this.session = null;
  }

  async find(selector) {
    const found = await this.command('POST', '/element', { using: 'css selector', value: selector });
    // An element comes back as a one-member object whose key names the
    // protocol; WebKitWebDriver's key is not the W3C one.
    return Object.values(found)[0];
  }

  /**
   * Waits for the element to exist and be shown (a card below the view is laid
   * out a frame after its tab opens); returns its id.
   */
  shown(selector) {
    return waitFor(`${selector} to be shown`, async () => {
      const element = await this.find(selector);
      return (await this.command('GET', `/element/${element}/displayed`)) && element;
    }, 10000);
  }

  /**
   * Waits for the element to exist and be shown, brings it into view and waits
   * for it to stand still, then clicks it as a user would. Rows drawn only
   * once they come into view take their real height then, which moves what
   * is below them; WebDriver would click where the element was.
   */
  async click(selector) {
    const id = await this.shown(selector);
    let last = null;
    await waitFor(`${selector} to stand still`, async () => {
      const place = await this.execute(`const el = document.querySelector(arguments[0]);
        if (el.tagName !== 'OPTION') el.scrollIntoView({ block: 'nearest' });
        const r = el.getBoundingClientRect();
        return r.left + ',' + r.top;`, selector);
      const still = place === last;
      last = place;
      return still;
    }, 10000, 100);
    await this.command('POST', `/element/${id}/click`, {});
  }

  /** Types into a field (after emptying it), once it is shown. */
  async type(selector, text) {
    const id = await this.shown(selector);
    await this.command('POST', `/element/${id}/clear`, {});
    await this.command('POST', `/element/${id}/value`, { text });
  }

  text(selector) {
    return this.execute('return document.querySelector(arguments[0])?.textContent ?? null', selector);
  }

  /** Every stored record, parsed where it is JSON. */
  storage() {
    return this.execute(`const out = {};
      for (let i = 0; i < localStorage.length; i++) {
        const key = localStorage.key(i);
        const value = localStorage.getItem(key);
        try { out[key] = JSON.parse(value); } catch { out[key] = value; }
      }
      return out;`);
  }

  /** Stores the records (objects as JSON), then reloads the page as a restart would. */
  async seed(records) {
    await this.execute(`for (const [key, value] of Object.entries(arguments[0])) {
        localStorage.setItem(key, typeof value === 'string' ? value : JSON.stringify(value));
      }`, records);
    await this.reload();
  }

  async reload() {
    await this.command('POST', '/refresh', {});
    await this.session.waitForPage();
  }

  /** The text of the open alert or confirm, or null when none is open. */
  async dialogText() {
    try {
      return await this.command('GET', '/alert/text');
    } catch {
      return null;
    }
  }

  async acceptDialog() {
    const text = await waitFor('a dialog', () => this.dialogText(), 10000);
    await this.command('POST', '/alert/accept', {});
    return text;
  }

  /** The page's own calendar: today's date key, hours, minutes and seconds;
   *  `aheadMs` later with a clock that runs that far ahead. */
  clock(aheadMs = 0) {
    return this.execute(`const d = new Date(Date.now() + arguments[0]);
      const p = (n) => String(n).padStart(2, '0');
      return { key: d.getFullYear() + '-' + p(d.getMonth() + 1) + '-' + p(d.getDate()),
        utcKey: d.getUTCFullYear() + p(d.getUTCMonth() + 1) + p(d.getUTCDate()),
        weekday: (d.getDay() + 6) % 7, hh: d.getHours(), mm: d.getMinutes(), ss: d.getSeconds(), ms: d.getTime() };`, aheadMs);
  }
}

export { waitFor };
