// The planner's records on a damaged, full or read-only disk, on the real
// executable. WebKit treats a storage database it cannot read as empty and
// deletes an empty one when it closes; the host looks at the database before
// the web view may open it, keeps the last good copies aside, restores one
// when the live file is lost, and on a disk that cannot be written lets the
// web view work on a temporary copy while the page says that nothing is kept.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { chmodSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import {
  HostSession, hostBinary, isRunning, makeHome, requirePrerequisites, startDesktop, stopProcess, waitFor,
} from './lib/host-session.mjs';
import { Window } from './lib/journey.mjs';
import { AS_NOBODY, giveToNobody, smallDisk } from './lib/disk-states.mjs';

const RECORDS = {
  qingchuan_profile_v1: { name: '小雨', startDate: '2026-07-01' },
  qingchuan_tasks_v1: [{ id: 'hw', name: '暑假作业', target: '≥5页', emoji: '📝' }],
  qingchuan_taskcheck_v1: { '2026-08-05': { hw: true } },
};

const hash = (file) => createHash('sha256').update(readFileSync(file)).digest('hex');

describe('the planner\'s records on a damaged, full or read-only disk', () => {
  let home;
  let desktop;

  before(async () => {
    requirePrerequisites();
    home = makeHome();
    desktop = await startDesktop(home);
  });

  after(async () => {
    await desktop?.stop();
    home?.remove();
  });

  /** A desktop whose XDG data folder is `data`; `wrapper` runs the host as another user. */
  function on(data, wrapper = null) {
    const env = { ...desktop.env, XDG_DATA_HOME: data };
    return {
      env,
      database: join(data, 'com.qingchuan.app', 'localstorage', 'qingchuan_app_0.localstorage'),
      async start() {
        return new Window(await HostSession.start({ ...desktop, env }, { wrapper }));
      },
      /** The host's windows: its main window and any message over it. */
      windows(page) {
        return spawnSync('xdotool', ['search', '--onlyvisible', '--pid', String(page.session.hostPid)], { env, encoding: 'utf8' })
          .stdout.trim().split('\n').filter(Boolean);
      },
    };
  }

  async function withHost(place, run) {
    const page = await place.start();
    try {
      return await run(page);
    } finally {
      await page.close();
    }
  }

  /** The first start stores the records; the second keeps a copy of them. */
  async function storeRecords(place) {
    await withHost(place, (page) => page.seed(RECORDS));
    await withHost(place, async (page) => assert.deepEqual((await page.storage()).qingchuan_profile_v1, RECORDS.qingchuan_profile_v1));
  }

  const damages = [
    { name: 'random bytes', bytes: () => randomBytes(8192) },
    { name: 'zeroed', bytes: () => Buffer.alloc(4096) },
  ];
  for (const damage of damages) {
    test(`a damaged database (${damage.name}) is moved aside, never replaced, and the last good copy comes back`, async () => {
      const place = on(join(home.root, `damaged-${damage.bytes().length}`));
      await storeRecords(place);
      const junk = damage.bytes();
      writeFileSync(place.database, junk);
      for (const side of ['-wal', '-shm']) rmSync(place.database + side, { force: true });

      await withHost(place, async (page) => {
        const stored = await page.storage();
        for (const [key, value] of Object.entries(RECORDS)) assert.deepEqual(stored[key], value, key);
        await waitFor('the message about the restore', () => place.windows(page).length === 2);
        assert.match(page.session.log(), /storage: the database is damaged.*moved aside.*restored/);
      });
      const folder = join(place.database, '..');
      const aside = readdirSync(folder).filter((name) => name.includes('.damaged-'));
      assert.equal(aside.length, 1);
      assert.deepEqual(readFileSync(join(folder, aside[0])), junk, 'the damaged file is kept as it was');
    });
  }

  test('a full disk: the records are shown, the user is told, nothing is claimed saved; after freeing space all is back', async () => {
    const data = join(home.root, 'small-disk');
    const disk = smallDisk(data, '3m');
    try {
      const place = on(data);
      await storeRecords(place);
      disk.fill();
      const before = hash(place.database);

      await withHost(place, async (page) => {
        assert.deepEqual((await page.storage()).qingchuan_profile_v1, RECORDS.qingchuan_profile_v1);
        assert.match(await page.text('#subTitle'), /小雨/);
        await waitFor('the message about the full disk', () => place.windows(page).length === 2);
        assert.match(page.session.log(), /the disk is full/);
        assert.ok(await page.execute('return Boolean(document.getElementById("saveWarning"))'), 'the save warning shows');
        await page.execute(`document.querySelector('.nav-btn[data-tab="settings"]').click();
          document.querySelector('[data-pf="name"]').value = '小雨改名';
          document.getElementById('saveProfile').click();`);
        assert.equal(await page.text('#saveProfile'), '⚠️ 未能保存');
      });
      assert.equal(hash(place.database), before, 'the live database is untouched');

      disk.empty();
      await withHost(place, async (page) => {
        const stored = await page.storage();
        for (const [key, value] of Object.entries(RECORDS)) assert.deepEqual(stored[key], value, key);
        assert.equal(await page.execute('return Boolean(document.getElementById("saveWarning"))'), false);
        assert.equal(place.windows(page).length, 1, 'no message');
      });
    } finally {
      disk.unmount();
    }
  });

  // Run as an unprivileged user: root would pass the mode bits by.
  const readOnly = [
    { name: 'a read-only profile folder', lock: (db) => chmodSync(join(db, '..'), 0o555) },
    { name: 'a read-only database file', lock: (db) => chmodSync(db, 0o444) },
  ];
  for (const { name, lock } of readOnly) {
    test(`${name}: the records are shown, the user is told, no edit is claimed saved, the file is untouched`, async () => {
      const data = join(home.root, `read-only-${name.length}`);
      const place = on(data, AS_NOBODY);
      giveToNobody(home.root);
      await storeRecords(place);
      lock(place.database);
      const before = hash(place.database);
      await withHost(place, async (page) => {
        assert.deepEqual((await page.storage()).qingchuan_tasks_v1, RECORDS.qingchuan_tasks_v1);
        await waitFor('the message about the read-only storage', () => place.windows(page).length === 2);
        assert.match(page.session.log(), /cannot be written/);
        await page.execute(`document.querySelector('.nav-btn[data-tab="settings"]').click();
          document.getElementById('saveSettings').click();`);
        assert.equal(await page.text('#saveSettings'), '⚠️ 未能保存');
      });
      assert.equal(hash(place.database), before);
    });
  }

  test('a second instance without a session bus says so and ends; the first one\'s records stay', async () => {
    const place = on(join(home.root, 'two-instances'));
    const noBus = { ...place.env, DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(home.root, 'no-bus')}` };
    const first = new Window(await HostSession.start({ ...desktop, env: noBus }));
    let second;
    try {
      await first.seed(RECORDS);
      second = spawn(hostBinary, [], { env: noBus, stdio: 'ignore' });
      const message = await waitFor('the second instance\'s message', () => spawnSync('xdotool',
        ['search', '--onlyvisible', '--pid', String(second.pid)], { env: noBus, encoding: 'utf8' }).stdout.trim(), 20000, 200);
      spawnSync('xdotool', ['windowfocus', '--sync', message], { env: noBus });
      spawnSync('xdotool', ['key', 'Return'], { env: noBus });
      await waitFor('the second instance to end', () => second.exitCode !== null, 10000);
      assert.ok(isRunning(first.session.hostPid));
      await first.execute(`localStorage.setItem('qingchuan_taskcheck_v1', JSON.stringify({ '2026-08-06': { hw: true } }))`);
    } finally {
      await stopProcess(second);
      await first.close();
    }
    await withHost({ start: () => HostSession.start({ ...desktop, env: noBus }).then((s) => new Window(s)) }, async (page) => {
      assert.deepEqual((await page.storage()).qingchuan_taskcheck_v1, { '2026-08-06': { hw: true } });
    });
  });
});
