// The browser build's content security policy (the element in the document's
// head): the page's own session runs without a single refusal, while requests
// to any other server and script smuggled in through markup are refused.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { startApp } from '../lib/app.mjs';
import { startTrapServer } from '../integration/lib/desktop-fixtures.mjs';

const config = JSON.parse(readFileSync(new URL('../../build-config.json', import.meta.url), 'utf8'));
const POLICY = config.contentSecurityPolicy.replaceAll('{updateServiceOrigin}', config.updateServiceOrigin);
const PROFILE = { qingchuan_profile_v1: { name: '小雨' } };

// Collects every refusal from the start of each load, before the page's own
// script runs. The print dialog is left out: the sheet is composed before it.
const RECORD_VIOLATIONS = `
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (event) =>
    window.__violations.push(event.effectiveDirective + ' ' + event.blockedURI));
  window.print = () => {};`;

describe('content security policy in the browser', () => {
  let app;
  let trap;
  before(async () => {
    app = await startApp();
    trap = await startTrapServer();
  });
  after(async () => {
    await trap?.stop();
    await app?.close();
  });

  it('the page holds the build\'s policy and a session through every tab, a print and an export is refused nothing', async () => {
    const page = await app.open({ storage: PROFILE, init: RECORD_VIOLATIONS, serviceWorkers: 'allow' });
    assert.equal(await page.getAttribute('meta[http-equiv="Content-Security-Policy"]', 'content'), POLICY);
    // The offline worker registers from the page's own origin.
    assert.equal(await page.evaluate(() => navigator.serviceWorker.ready.then((registration) => registration.active.scriptURL.endsWith('/sw.js'))), true);
    // Chromium fetches the install manifest when asked for it.
    const devtools = await page.context().newCDPSession(page);
    const manifest = await devtools.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    assert.ok(manifest.data, 'the install manifest loads');
    assert.equal(JSON.parse(manifest.data).name, '晴川历');

    for (const tab of ['check', 'timer', 'read', 'settings', 'today']) await page.click(`.nav-btn[data-tab="${tab}"]`);
    // The routine rows carry their category colour in a style attribute.
    assert.equal(await page.locator('#todaySchedule .slot').first().evaluate((slot) => getComputedStyle(slot).borderLeftWidth), '4px');
    await page.click('.nav-btn[data-tab="settings"]');
    await page.click('#printModuleBtn');
    await page.waitForFunction(() => document.querySelector('#printModuleArea .pm-logo')?.complete);
    assert.ok(await page.$eval('#printModuleArea .pm-logo', (logo) => logo.naturalWidth > 0), 'the print sheet shows its logo');
    const download = page.waitForEvent('download');
    await page.click('#exportSettings');
    assert.match((await download).suggestedFilename(), /^晴川历设置_小雨_\d{8}\.json$/);

    assert.deepEqual(await page.evaluate(() => window.__violations), []);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('fetch, XHR, beacon, image, WebSocket, a frame and sandboxed frames reach no other server', async () => {
    const page = await app.open({ storage: PROFILE, init: RECORD_VIOLATIONS });
    await page.evaluate(async (trapOrigin) => {
      fetch(trapOrigin + '/fetch').catch(() => {});
      const request = new XMLHttpRequest();
      request.open('GET', trapOrigin + '/xhr');
      request.send();
      navigator.sendBeacon(trapOrigin + '/beacon', 'beacon');
      new Image().src = trapOrigin + '/image';
      new WebSocket(trapOrigin.replace(/^http/, 'ws') + '/websocket').onerror = () => {};
      // A frame's load waits for its picture: once the frames have loaded,
      // anything their documents asked for would have reached the server.
      const framed = `<script>fetch("${trapOrigin}/frame-fetch")</script><img src="${trapOrigin}/frame-image">`;
      const frames = [
        (frame) => { frame.src = trapOrigin + '/frame'; },
        (frame) => { frame.sandbox = 'allow-scripts'; frame.srcdoc = framed; },
        (frame) => { frame.sandbox = 'allow-scripts'; frame.src = URL.createObjectURL(new Blob([framed], { type: 'text/html' })); },
      ].map((setUp) => new Promise((loaded) => {
        const frame = document.createElement('iframe');
        setUp(frame);
        frame.onload = loaded;
        document.body.append(frame);
      }));
      await Promise.all(frames);
    }, trap.origin);
    const ws = trap.origin.replace(/^http/, 'ws');
    await page.waitForFunction((count) => new Set(window.__violations).size >= count, 7);
    assert.deepEqual([...new Set(await page.evaluate(() => window.__violations))].sort(), [
      'connect-src ' + `${trap.origin}/beacon`,
      'connect-src ' + `${trap.origin}/fetch`,
      'connect-src ' + `${trap.origin}/xhr`,
      'connect-src ' + `${ws}/websocket`,
      'frame-src blob',
      // A refused frame is reported by its origin alone.
      'frame-src ' + trap.origin,
      'img-src ' + `${trap.origin}/image`,
    ].sort());
    assert.deepEqual(trap.hits, []);
    await page.context().close();
  });

  it('script smuggled in through markup does not run: an inline script, an event attribute, eval', async () => {
    const page = await app.open({ storage: PROFILE, init: RECORD_VIOLATIONS });
    const ran = await page.evaluate(async () => {
      window.__ran = [];
      const script = document.createElement('script');
      script.textContent = 'window.__ran.push("inline script")';
      document.body.append(script);
      await new Promise((loaded) => {
        document.body.insertAdjacentHTML('beforeend', '<img src="./assets/icons/icon-16.png" onload="window.__ran.push(\'event attribute\')">');
        document.body.lastElementChild.addEventListener('load', loaded);
      });
      try {
        window.eval('window.__ran.push("eval")');
      } catch (error) {
        window.__ran.push(error.name);
      }
      return window.__ran;
    });
    assert.deepEqual(ran, ['EvalError']);
    const violations = await page.evaluate(() => window.__violations);
    assert.deepEqual([...new Set(violations.map((text) => text.split(' ')[0]))].sort(), ['script-src-attr', 'script-src-elem', 'script-src'].sort());
    await page.context().close();
  });
});
