// The real host under Xvfb on a private session bus: the window, the bridge,
// notifications, links and downloads, driven through WebDriver.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { HostSession, makeHome, requirePrerequisites, startDesktop, waitFor } from './lib/host-session.mjs';
import { registerLinkHandler, startNotificationService, startTrapServer } from './lib/desktop-fixtures.mjs';

describe('desktop host page services', () => {
  let home;
  let desktop;
  let notifications;
  let links;
  let trap;
  let host;

  before(async () => {
    requirePrerequisites();
    home = makeHome();
    links = registerLinkHandler(home);
    desktop = await startDesktop(home);
    notifications = await startNotificationService(desktop, join(home.root, 'notifications.jsonl'));
    trap = await startTrapServer();
    host = await HostSession.start(desktop);
  });

  after(async () => {
    await host?.quit();
    await notifications?.stop();
    await trap?.stop();
    await desktop?.stop();
    home?.remove();
  });

  test('the window is titled 晴川历 and opens at 1024 × 720', () => {
    const tree = spawnSync('xwininfo', ['-root', '-tree'], { env: desktop.env, encoding: 'utf8' }).stdout;
    const window = tree.split('\n').find((line) => line.includes('"晴川历"') && / \d+x\d+\+/.test(line) &&
      !/ 1x1\+| 10x10\+/.test(line));
    assert.ok(window, `no window titled 晴川历 in:\n${tree}`);
    assert.match(window, / 1024x720\+/);
  });

  test('the page sees a 1024 × 720 viewport', async () => {
    assert.deepEqual(await host.execute('return [innerWidth, innerHeight]'), [1024, 720]);
  });

  const call = (method) => host.invoke(method);

  test('the version query answers 1.1.1', async () => {
    assert.deepEqual(await call('app.version'), { value: '1.1.1' });
  });

  test('the application info names the app', async () => {
    assert.deepEqual(await call('app.info'), {
      value: { name: '晴川历', version: '1.1.1', identifier: 'com.qingchuan.app' },
    });
  });

  test('an unknown method is rejected with an error', async () => {
    assert.deepEqual(await call('fs.readFile'), { error: 'unknown method: fs.readFile' });
  });

  test('page scripts cannot reach the message handler directly', async () => {
    assert.equal(await host.execute('return typeof window.webkit?.messageHandlers?.qingchuanHost'), 'undefined');
  });

  test('notification permission reads granted', async () => {
    assert.equal(await host.execute('return Notification.permission'), 'granted');
  });

  test('a notification reaches the desktop notification service with its title and body, and stays until dismissed', async () => {
    await host.execute('new Notification("⏰ 测试", { body: "提醒时间 10:00" })');
    // Found by its title: the sample alarms remind for real meanwhile (睡觉 at 21:00).
    const shown = await waitFor('the notification to reach the service',
      () => notifications.received().find(({ summary }) => summary === '⏰ 测试'));
    assert.equal(shown.summary, '⏰ 测试');
    assert.equal(shown.body, '提醒时间 10:00');
    // Critical urgency (2), the resident hint and no expiry: servers keep it up.
    assert.deepEqual([shown.urgency, shown.resident, shown.timeout], [2, true, 0]);
  });

  test('a notification body reaches a markup-reading service escaped, so it shows as written; the title is plain text', async () => {
    await host.execute('new Notification("⏰ <今天> & 明天", { body: "提醒时间 <今天> & 10:00" })');
    const shown = await waitFor('the notification to reach the service',
      () => notifications.received().find(({ summary }) => summary.includes('今天')));
    assert.equal(shown.summary, '⏰ <今天> & 明天');
    assert.equal(shown.body, '提醒时间 &lt;今天&gt; &amp; 10:00');
  });

  // Clicked through WebDriver, as a user would: a click from script is not a
  // user gesture, and WebKit treats its new-window requests as pop-ups. The
  // link is put on top of whatever the planner shows, such as its welcome guide.
  const clickNew = async (html) => {
    await host.execute(`document.body.insertAdjacentHTML('beforeend', arguments[0]);
      Object.assign(document.body.lastElementChild.style,
        { position: 'fixed', left: '10px', top: '10px', zIndex: '2147483647', background: 'white', padding: '8px' });`, html);
    const element = await host.command('POST', '/element', { using: 'css selector', value: 'body > :last-child' });
    await host.command('POST', `/element/${Object.values(element)[0]}/click`, {});
  };

  test('a target=_blank https link goes to the default handler and the window stays', async () => {
    await clickNew('<a id="credits" target="_blank" href="https://qingchuan.invalid/credits?from=test">致谢</a>');
    const opened = await waitFor('the handler to be started', () => links.opened().length > 0 && links.opened());
    assert.deepEqual(opened, ['https://qingchuan.invalid/credits?from=test']);
    assert.equal(await host.execute('return location.href'), 'qingchuan://app/index.html');
    assert.equal((await host.command('GET', '/window/handles')).length, 1);
  });

  test('a mailto link reaches the mail program without the fields that attach local files', async () => {
    const before = links.opened().length;
    await clickNew('<a target="_blank" href="mailto:parent@example.com?subject=%E6%99%B4&attach=/etc/passwd&Attachment=file:///root/.bashrc&body=hi">写信</a>');
    const opened = await waitFor('the handler to be started', () => links.opened().length > before && links.opened());
    assert.deepEqual(opened.slice(before), ['mailto:parent@example.com?subject=%E6%99%B4&body=hi']);
  });

  test('a same-window external link and an external iframe do not load', async () => {
    await clickNew(`<a id="away" href="${trap.origin}/same-window">外部</a>`);
    await host.execute(`document.body.insertAdjacentHTML('beforeend', '<iframe src="${trap.origin}/frame"></iframe>')`);
    // A frame of the app's own origin, added last, shows that the frames before
    // it have had their turn: once it has loaded, nothing else is pending.
    await host.executeAsync(`const done = arguments[0];
      const frame = document.createElement('iframe');
      frame.onload = () => done(true);
      frame.src = 'qingchuan://app/manifest.json';
      document.body.append(frame);`);
    assert.deepEqual(trap.hits, []);
    assert.equal(await host.execute('return location.href'), 'qingchuan://app/index.html');
  });

  test('downloads land in Downloads under their Chinese name, the second as (1)', async () => {
    const download = `const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([arguments[0]], { type: 'text/csv' }));
      a.download = '阅读记录_20260805.csv';
      document.body.append(a);
      a.click();`;
    const downloads = join(home.home, 'Downloads');
    const first = join(downloads, '阅读记录_20260805.csv');
    const second = join(downloads, '阅读记录_20260805 (1).csv');
    await host.execute(download, '日期,书名\n2026-08-05,第一次\n');
    await waitFor('the first download', () => existsSync(first) && readFileSync(first, 'utf8').includes('第一次'));
    await host.execute(download, '日期,书名\n2026-08-05,第二次\n');
    await waitFor('the second download', () => existsSync(second) && readFileSync(second, 'utf8').includes('第二次'));
    assert.equal(readFileSync(first, 'utf8'), '日期,书名\n2026-08-05,第一次\n');
  });
});
