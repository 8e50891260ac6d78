// The software-update card against the real update service on loopback. The
// page asks the build-time endpoint (https://update.qingchuan.invalid); each
// test routes that address to the service started here, so the service's own
// answers reach the page.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp } from '../lib/app.mjs';
import { startUpdateService } from '../lib/update-service.mjs';

const ENDPOINT = 'https://update.qingchuan.invalid/api/update/check';
const PROFILE = { qingchuan_profile_v1: { name: '小雨' } };

function release(platform, version, extra = {}) {
  return { product: 'qingchuan', platform, version, changelog: '', downloadUrl: `https://qingchuan.invalid/download/${version}`, ...extra };
}

describe('software update check', () => {
  let app;
  let service; // newest web release 1.10.0 with a change log holding markup
  let latest; // newest web and desktop release 1.1.1
  let bare; // newer web release without a change log
  let foreign; // knows no release of this product: answers 404 with a JSON body

  before(async () => {
    app = await startApp();
    const origins = [app.url.replace(/\/$/, '')];
    const start = (releases) => startUpdateService({ origins, releases: { releases } });
    service = await start([
      release('web', '1.9.9', { changelog: '旧版本' }),
      release('web', '1.10.0', { changelog: '新增<b>打印</b> & "导出"\n第二行' }),
      release('desktop', '1.1.1'),
    ]);
    latest = await start([release('web', '1.1.1'), release('desktop', '1.1.1')]);
    bare = await start([release('web', '2.0.0')]);
    foreign = await start([{ ...release('web', '9.0.0'), product: 'other' }]);
  });
  after(async () => {
    await Promise.all([service, latest, bare, foreign].map((s) => s?.stop()));
    await app?.close();
  });

  /** Opens the page with the endpoint routed to `target`; records every request body sent. */
  async function openRouted(target, options = {}) {
    const page = await app.open({ storage: PROFILE, ...options });
    page.sent = [];
    await page.route(ENDPOINT, async (route) => {
      page.sent.push(route.request().postData());
      try {
        const response = await route.fetch({ url: target.checkUrl });
        await route.fulfill({ response });
      } catch {
        await route.abort('connectionrefused');
      }
    });
    await page.click('.nav-btn[data-tab="settings"]');
    return page;
  }

  async function check(page) {
    await page.click('#checkUpdateBtn');
    // Settled: one of the three result states, never the empty start or loading.
    await page.waitForFunction(() => /\b(has-update|latest|error)\b/.test(document.getElementById('updateStatus').className));
    return page.locator('#updateStatus');
  }

  it('shows the running version and platform after the first settings render', async () => {
    const page = await app.open({ storage: PROFILE });
    assert.equal(await page.textContent('#updateVersion'), '—');
    await page.click('.nav-btn[data-tab="settings"]');
    await page.waitForFunction(() => document.getElementById('updateVersion').textContent !== '—');
    assert.equal(await page.textContent('#updateVersion'), '1.1.1 / web');
    await page.context().close();
  });

  it('offers the newer version with its change log as literal text and a safe download link', async () => {
    const page = await openRouted(service);
    const status = await check(page);
    assert.equal(await status.getAttribute('class'), 'update-status has-update');
    assert.equal(await status.locator('b').textContent(), '发现新版本 v1.10.0');
    assert.equal(await status.locator('.up-changelog').textContent(), '新增<b>打印</b> & "导出"\n第二行');
    assert.equal(await status.locator('.up-changelog b').count(), 0);
    const link = status.locator('a');
    assert.deepEqual(
      await link.evaluate((a) => [a.className, a.textContent, a.getAttribute('href'), a.getAttribute('target'), a.getAttribute('rel')]),
      ['btn small green', '下载 v1.10.0', 'https://qingchuan.invalid/download/1.10.0', '_blank', 'noopener'],
    );
    assert.deepEqual(page.sent, ['{"product":"qingchuan","platform":"web","currentVersion":"1.1.1"}']);
    assert.equal(await page.isEnabled('#checkUpdateBtn'), true);
    assert.equal(await page.textContent('#checkUpdateBtn'), '检查更新');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('leaves the change-log block out when the release has none', async () => {
    const page = await openRouted(bare);
    const status = await check(page);
    assert.equal(await status.locator('b').textContent(), '发现新版本 v2.0.0');
    assert.equal(await status.locator('.up-changelog').count(), 0);
    assert.equal(await status.locator('a').textContent(), '下载 v2.0.0');
    await page.context().close();
  });

  it('reports the running version when nothing is newer, not the version of the answer', async () => {
    const page = await openRouted(latest, { init: () => (globalThis.__APP_VERSION__ = '1.2.0') });
    const status = await check(page);
    assert.equal(await status.getAttribute('class'), 'update-status latest');
    assert.equal(await status.textContent(), '已是最新版本（v1.2.0）');
    assert.deepEqual(page.sent, ['{"product":"qingchuan","platform":"web","currentVersion":"1.2.0"}']);
    await page.context().close();
  });

  it('reads an error status with a JSON body like any answer', async () => {
    const page = await openRouted(foreign);
    const status = await check(page);
    assert.equal(await status.textContent(), '已是最新版本（v1.1.1）');
    await page.context().close();
  });

  it('says the check failed when the service is gone, and the button works again', async () => {
    const gone = await startUpdateService({ origins: [app.url.replace(/\/$/, '')], releases: { releases: [release('web', '1.1.1')] } });
    await gone.stop();
    const page = await openRouted(gone);
    const status = await check(page);
    assert.equal(await status.getAttribute('class'), 'update-status error');
    assert.equal(await status.textContent(), '检查失败，请稍后重试');
    assert.equal(await page.isEnabled('#checkUpdateBtn'), true);
    assert.equal(await page.textContent('#checkUpdateBtn'), '检查更新');
    await page.context().close();
  });

  it('keeps the button disabled while the check is under way', async () => {
    const page = await app.open({ storage: PROFILE });
    let release;
    const held = new Promise((resolve) => (release = resolve));
    await page.route(ENDPOINT, async (route) => {
      await held;
      await route.fulfill({ response: await route.fetch({ url: latest.checkUrl }) });
    });
    await page.click('.nav-btn[data-tab="settings"]');
    await page.click('#checkUpdateBtn');
    await page.waitForFunction(() => document.getElementById('updateStatus').textContent === '正在检查更新…');
    assert.equal(await page.getAttribute('#updateStatus', 'class'), 'update-status loading');
    assert.equal(await page.isDisabled('#checkUpdateBtn'), true);
    assert.equal(await page.textContent('#checkUpdateBtn'), '检查中…');
    release();
    await page.waitForFunction(() => document.getElementById('updateStatus').classList.contains('latest'));
    await page.context().close();
  });

  it('sends one request per click however often the settings were rendered', async () => {
    const page = await openRouted(latest);
    for (let i = 0; i < 10; i++) {
      await page.click('.nav-btn[data-tab="today"]');
      await page.click('.nav-btn[data-tab="settings"]');
    }
    await check(page);
    assert.equal(page.sent.length, 1);
    await check(page);
    assert.equal(page.sent.length, 2);
    // The status keeps its result across settings renders.
    await page.click('.nav-btn[data-tab="settings"]');
    assert.equal(await page.textContent('#updateStatus'), '已是最新版本（v1.1.1）');
    await page.context().close();
  });

  describe('inside the desktop host', () => {
    const bridge = (answer) => () => {
      globalThis.qingchuanHost = {
        invoke: (method) => (method === 'app.version' ? answer() : Promise.reject(new Error('unknown method'))),
      };
    };
    const cases = [
      { name: 'the host answers the version', init: bridge(() => Promise.resolve('1.1.1')), version: '1.1.1' },
      { name: 'the host query fails: the built-in version', init: bridge(() => Promise.reject(new Error('gone'))), version: '1.1.1' },
      {
        name: 'the host answers nothing: __APP_VERSION__',
        init: () => {
          globalThis.__APP_VERSION__ = '1.2.0';
          globalThis.qingchuanHost = { invoke: () => Promise.resolve('') };
        },
        version: '1.2.0',
      },
    ];
    for (const c of cases) {
      it(c.name, async () => {
        const page = await openRouted(latest, { init: c.init });
        await page.waitForFunction(() => document.getElementById('updateVersion').textContent !== '—');
        assert.equal(await page.textContent('#updateVersion'), `${c.version} / desktop`);
        const status = await check(page);
        assert.deepEqual(page.sent, [`{"product":"qingchuan","platform":"desktop","currentVersion":"${c.version}"}`]);
        assert.equal(await status.textContent(), `已是最新版本（v${c.version}）`);
        await page.context().close();
      });
    }
  });

  describe('answers the page never trusts', () => {
    const cases = [
      { name: 'a javascript: address', body: { hasUpdate: true, version: '9.0.0', downloadUrl: 'javascript:alert(1)' } },
      { name: 'a data: address', body: { hasUpdate: true, version: '9.0.0', downloadUrl: 'data:text/html,<b>x</b>' } },
      { name: 'an address breaking out of the attribute', body: { hasUpdate: true, version: '9.0.0', downloadUrl: '" onclick="alert(1)' } },
      { name: 'no address', body: { hasUpdate: true, version: '9.0.0' } },
    ];
    for (const c of cases) {
      it(`${c.name} gives the new version without a download link`, async () => {
        const page = await app.open({ storage: PROFILE });
        await page.route(ENDPOINT, (route) => route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(c.body) }));
        await page.click('.nav-btn[data-tab="settings"]');
        const status = await check(page);
        assert.equal(await status.getAttribute('class'), 'update-status has-update');
        assert.equal(await status.locator('b').textContent(), '发现新版本 v9.0.0');
        assert.equal(await status.locator('a, [onclick]').count(), 0);
        await page.context().close();
      });
    }

    const failures = [
      { name: 'a body that is not JSON', body: '<html>502</html>', status: 502 },
      { name: 'a JSON value that is not an object', body: '"yes"', status: 200 },
    ];
    for (const c of failures) {
      it(`${c.name} counts as a failed check`, async () => {
        const page = await app.open({ storage: PROFILE });
        await page.route(ENDPOINT, (route) => route.fulfill({ status: c.status, contentType: 'application/json', body: c.body }));
        await page.click('.nav-btn[data-tab="settings"]');
        const status = await check(page);
        assert.equal(await status.textContent(), '检查失败，请稍后重试');
        await page.context().close();
      });
    }
  });

  describe('the service itself', () => {
    it('answers the page origin’s pre-flight and refuses other origins', async () => {
      const origin = app.url.replace(/\/$/, '');
      const ask = (from) =>
        fetch(service.checkUrl, {
          method: 'OPTIONS',
          headers: { Origin: from, 'Access-Control-Request-Method': 'POST', 'Access-Control-Request-Headers': 'content-type' },
        });
      const allowed = await ask(origin);
      assert.equal(allowed.status, 204);
      assert.equal(allowed.headers.get('access-control-allow-origin'), origin);
      assert.equal(allowed.headers.get('access-control-allow-methods'), 'POST');
      assert.equal(allowed.headers.get('access-control-allow-headers'), 'Content-Type');
      const refused = await ask('https://elsewhere.invalid');
      assert.equal(refused.status, 403);
      assert.equal(refused.headers.get('access-control-allow-origin'), null);
    });

    it('refuses malformed requests with a 400 JSON body', async () => {
      for (const body of ['{', '[]', '{"product":"qingchuan","platform":"web","currentVersion":"1.x"}']) {
        const response = await fetch(service.checkUrl, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body });
        assert.equal(response.status, 400, body);
        assert.equal(typeof (await response.json()).error, 'string', body);
      }
    });
  });
});
