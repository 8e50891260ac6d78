// The page's content security policy on the real host: every answer of the
// app's scheme carries the policy the page's own policy element holds; under
// it the page, its style attributes and the bridge work, while fetch, XHR,
// beacons, images, WebSockets and a sandboxed frame reach no server but the
// update service. HEAD gets the headers of GET without the body.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { HostSession, makeHome, repoRoot, requirePrerequisites, startDesktop } from './lib/host-session.mjs';
import { startTrapServer } from './lib/desktop-fixtures.mjs';

const config = JSON.parse(readFileSync(join(repoRoot, 'build-config.json'), 'utf8'));
const POLICY = config.contentSecurityPolicy.replaceAll('{updateServiceOrigin}', config.updateServiceOrigin);

describe('desktop host content security policy', () => {
  let home;
  let desktop;
  let trap;
  let host;

  before(async () => {
    requirePrerequisites();
    home = makeHome();
    desktop = await startDesktop(home);
    trap = await startTrapServer();
    host = await HostSession.start(desktop);
  });

  after(async () => {
    await host?.quit();
    await trap?.stop();
    await desktop?.stop();
    home?.remove();
  });

  test('every answer carries the policy of the page\'s own policy element; HEAD gets the headers of GET and no body', async () => {
    const result = await host.executeAsync(`const done = arguments[0];
      const ask = async (method, path) => {
        const response = await fetch(path, { method });
        const { status, headers } = response;
        return { method, path, status, type: headers.get('content-type'), length: headers.get('content-length'),
          policy: headers.get('content-security-policy'), bodyBytes: (await response.arrayBuffer()).byteLength };
      };
      Promise.all([['GET', 'index.html'], ['HEAD', 'index.html'], ['GET', 'assets/icons/logo.png'], ['HEAD', 'assets/icons/logo.png']]
        .map(([method, path]) => ask(method, path)))
        .then((answers) => done({
          element: document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content,
          answers,
        }), (error) => done({ error: String(error) }));`);
    assert.equal(result.error, undefined);
    const { element, answers } = result;
    assert.equal(element, POLICY);
    const [page, pageHead, logo, logoHead] = answers;
    for (const answer of answers) assert.equal(answer.policy, POLICY, `${answer.method} ${answer.path}`);
    assert.deepEqual([page.status, page.type, logo.type], [200, 'text/html; charset=utf-8', 'image/png']);
    for (const [get, head] of [[page, pageHead], [logo, logoHead]]) {
      assert.ok(get.bodyBytes > 0);
      assert.equal(Number(get.length), get.bodyBytes, `${get.path}: Content-Length is the file's size`);
      const { method: _get, bodyBytes: _bytes, ...getHeaders } = get;
      const { method: _head, bodyBytes, ...headHeaders } = head;
      assert.deepEqual(headHeaders, getHeaders, `HEAD ${get.path} answers with the status and headers of GET`);
      assert.equal(bodyBytes, 0, `HEAD ${get.path} has no body`);
    }
  });

  test('methods other than GET and HEAD are refused', async () => {
    const outcomes = await host.executeAsync(`const done = arguments[0];
      Promise.all(['POST', 'PUT', 'DELETE'].map((method) =>
        fetch('index.html', { method }).then((response) => method + ' ' + response.status, () => method + ' refused')))
        .then(done);`);
    assert.deepEqual(outcomes, ['POST refused', 'PUT refused', 'DELETE refused']);
  });

  test('the page runs under it: its script, style sheet, pictures, style attributes and the bridge work, every tab renders without a violation', async () => {
    const seen = await host.executeAsync(`const done = arguments[0];
      const violations = [];
      document.addEventListener('securitypolicyviolation', (event) => violations.push(event.effectiveDirective + ' ' + event.blockedURI));
      for (const tab of ['check', 'timer', 'read', 'settings', 'today']) document.querySelector('.nav-btn[data-tab="' + tab + '"]').click();
      document.body.insertAdjacentHTML('beforeend', '<div id="styledByAttribute" style="width: 7px; height: 3px"></div>');
      const logo = document.querySelector('.header-logo');
      const sheet = [...document.styleSheets].find((s) => /\\/assets\\/index-[\\w-]+\\.css$/.test(s.href ?? ''));
      window.qingchuanHost.invoke('app.version').then((version) => done({
        title: document.title,
        sheetRules: sheet ? sheet.cssRules.length > 0 : 'no style sheet',
        logo: logo.complete && logo.naturalWidth > 0,
        attributeWidth: getComputedStyle(document.getElementById('styledByAttribute')).width,
        version,
        violations,
      }));`);
    assert.deepEqual(seen, {
      title: '晴川历 - 本地优先的个人效率助手',
      sheetRules: true,
      logo: true,
      attributeWidth: '7px',
      version: '1.1.1',
      violations: [],
    });
  });

  test('fetch, XHR, beacon, image, WebSocket and a sandboxed frame reach no server; the update service is let through', async () => {
    const blocked = await host.executeAsync(`const [trap, updateOrigin, done] = arguments;
      // A sandboxed frame runs in an opaque origin; its document would fetch
      // and load a picture from the server.
      const framed = '<script>fetch("' + trap + '/frame-fetch")<\\/script><img src="' + trap + '/frame-image">';
      const attempts = [
        [trap + '/fetch', (url) => fetch(url).catch(() => {})],
        [trap + '/xhr', (url) => {
          const request = new XMLHttpRequest();
          request.open('GET', url);
          request.send();
        }],
        [trap + '/beacon', (url) => navigator.sendBeacon(url, 'beacon')],
        [trap + '/image', (url) => { new Image().src = url; }],
        [trap.replace(/^http/, 'ws') + '/websocket', (url) => new WebSocket(url)],
        ['blob', () => {
          const frame = document.createElement('iframe');
          frame.sandbox = 'allow-scripts';
          frame.src = URL.createObjectURL(new Blob([framed], { type: 'text/html' }));
          document.body.append(frame);
        }],
      ];
      // Both the header's policy and the element's report each refusal.
      const violations = [];
      let finished = false;
      document.addEventListener('securitypolicyviolation', (event) => {
        violations.push(event.blockedURI);
        if (finished || !attempts.every(([url]) => violations.includes(url))) return;
        finished = true;
        done([...new Set(violations)]);
      });
      // First, so that a refusal of it would be reported before the others.
      fetch(updateOrigin + '/api/update/check', { method: 'POST', body: '{}' }).catch(() => {});
      for (const [url, start] of attempts) {
        try {
          start(url);
        } catch {
          // WebKit's WebSocket throws at once when the policy refuses it.
        }
      }`, trap.origin, config.updateServiceOrigin).catch((error) => {
      // Without the policy no refusal is reported and the script times out.
      throw new Error(`${error.message}; requests that reached the server: ${JSON.stringify(trap.hits)}`);
    });
    const ws = trap.origin.replace(/^http/, 'ws');
    assert.deepEqual(blocked, [
      `${trap.origin}/fetch`, `${trap.origin}/xhr`, `${trap.origin}/beacon`, `${trap.origin}/image`, `${ws}/websocket`, 'blob',
    ]);
    assert.deepEqual(trap.hits, []);
  });
});
