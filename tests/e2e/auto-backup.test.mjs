// Automatic backups as the page drives them in the desktop host, with the
// host's backup calls stood in: the backup after changes (at most one per
// interval, on the fake clock) and at closing, the backup awaited before an
// import, a restore or restore-defaults replaces data, backups the host cannot
// write, the list in 设置 → 数据管理 with 恢复, and the recovery offer at a start
// without records. In a browser without the host none of it shows.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, openHeld, readStorage } from '../lib/app.mjs';
import { axeViolations, blocking, describeViolations, injectAxe } from '../lib/axe.mjs';
import { MEMBERS } from '../journeys/backup.mjs';

// The storage key of each backup member, written out once for the tests.
const KEY = Object.fromEntries(MEMBERS);

const RECORDS = {
  schedule: [{ time: '07:30-08:00', content: '起床', emoji: '🌅', type: '休息', day: '每天' }],
  tasks: [{ id: 'hw', name: '暑假作业', target: '≥5页', emoji: '📝' }, { id: 'read', name: '阅读', target: '≥30分钟', emoji: '📖' }],
  alarms: [{ time: '07:30', content: '起床', enabled: true, repeat: 'daily' }],
  taskCheck: { '2026-08-04': { hw: true } },
  reading: [{ bookId: 'book1', date: '2026-08-04', amount: 15 }],
  milestoneDone: {},
  shortTermMilestones: [{ date: '2026-08-15', name: '暑假作业完成50%' }],
  readingPlans: [{ id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: 200, startDate: '2026-08-01' }],
  profile: { name: '小雨' },
};
// What the backup of the list restores: other records throughout.
const BACKED_UP = {
  schedule: [{ time: '08:00-09:00', content: '暑假作业', emoji: '📝', type: '学习', day: '工作日' }],
  tasks: [{ id: 'math', name: '口算', target: '1页', emoji: '🔢' }],
  alarms: [{ time: '21:00', content: '准备睡觉', enabled: false, repeat: 'weekday' }],
  taskCheck: { '2026-07-30': { math: true }, '2026-07-31': { math: false } },
  reading: [],
  milestoneDone: { '2026-07-31||口算一本': true },
  shortTermMilestones: [{ date: '2026-07-31', name: '口算一本' }],
  readingPlans: [],
  profile: { name: '小川', stage: '三年级' },
};
const backupText = (records) => JSON.stringify({ _type: 'qingchuan_settings_export', _v: 1,
  schedule: records.schedule, tasks: records.tasks, alarms: records.alarms, shortTermMilestones: records.shortTermMilestones,
  readingPlans: records.readingPlans, profile: records.profile, taskCheck: records.taskCheck, reading: records.reading,
  milestoneDone: records.milestoneDone }, null, 2);

const storageOf = (records) => Object.fromEntries(Object.entries(records).map(([name, value]) => [KEY[name], value]));

async function storedRecords(page) {
  const stored = await readStorage(page);
  return Object.fromEntries(Object.entries(KEY).map(([name, key]) => [name, stored[key]]));
}

const NEWEST = 'qingchuan-backup-20260805-091500.json';
const LIST = [
  { name: NEWEST, at: '2026-08-05T09:15:00', readable: true, counts: { tasks: 1, checkInDays: 2, readingEntries: 0, milestones: 1 } },
  { name: 'qingchuan-backup-20260804-210000.json', at: '2026-08-04T21:00:00', readable: false, counts: null },
  { name: 'qingchuan-backup-20260801-080000.json', at: '2026-08-01T08:00:00', readable: true, counts: { tasks: 6, checkInDays: 0, readingEntries: 0, milestones: 3 } },
];

/**
 * The host's bridge as the page sees it, with the backup calls stood in. Every
 * call is kept in window.__host.calls. Writes wait while `holdWrites` is set
 * until __host.release(); `writeError` refuses them; `holdList` keeps the list
 * unanswered until __host.openList(), `listError` refuses it.
 */
function hostStub({
  intervalMs = 600_000, maxBytes = 16 * 1024 * 1024, list = LIST, listError = null, files = {}, writeError = null,
  holdWrites = false, holdList = false,
} = {}) {
  return `(() => {
    const config = ${JSON.stringify({ intervalMs, maxBytes, list, listError, files, writeError, holdWrites, holdList })};
    let releaseWrites = () => {};
    const writesHeld = config.holdWrites ? new Promise((go) => { releaseWrites = go; }) : null;
    let openList = () => {};
    const listHeld = config.holdList ? new Promise((go) => { openList = go; }) : null;
    const host = window.__host = { calls: [], answerers: {}, release: () => releaseWrites(), openList: () => openList() };
    const answers = {
      'backup.write': () => (config.writeError ? Promise.reject(new Error(config.writeError))
        : (writesHeld ?? Promise.resolve()).then(() => ({ written: true, name: 'qingchuan-backup-20260805-100000.json' }))),
      'backup.list': () => (listHeld ?? Promise.resolve()).then(() => {
        if (config.listError) throw new Error(config.listError);
        return config.list;
      }),
      'backup.read': ({ name }) => (name in config.files ? Promise.resolve(config.files[name]) : Promise.reject(new Error('unreadable backup'))),
      'backup.openFolder': () => Promise.resolve(true),
      'app.version': () => Promise.resolve('1.1.1'),
    };
    window.qingchuanHost = Object.freeze({
      invoke(method, params) {
        host.calls.push({ method, params });
        return answers[method] ? answers[method](params) : Promise.reject(new Error('unknown method ' + method));
      },
      answer(name, answerer) { host.answerers[name] = answerer; },
      storage: Object.freeze({ persistent: true }),
      backups: Object.freeze({ intervalMs: config.intervalMs, maxBytes: config.maxBytes }),
    });
  })();`;
}

/**
 * Answers every message box (accepting, or dismissing with accept: false):
 * `texts` are their texts, `reach(n)` resolves once n have been answered.
 */
function watchDialogs(page, { accept = true } = {}) {
  const seen = [];
  let waiting = [];
  const handler = async (dialog) => {
    seen.push(dialog.message());
    if (accept) await dialog.accept();
    else await dialog.dismiss();
    waiting = waiting.filter(({ count, done }) => (seen.length >= count ? (done(), false) : true));
  };
  page.on('dialog', handler);
  return {
    texts: seen,
    reach: (count) => (seen.length >= count ? Promise.resolve() : new Promise((done) => waiting.push({ count, done }))),
    stop: () => page.off('dialog', handler),
  };
}

/** The calls of `method` so far: their params. */
const callsOf = (page, method) => page.evaluate((name) => window.__host.calls.filter((c) => c.method === name).map((c) => c.params), method);
/** The backups handed over: [reason, parsed backup]. */
const writes = async (page) => (await callsOf(page, 'backup.write')).map(({ json, reason }) => [reason, JSON.parse(json)]);
const backupOf = (records) => JSON.parse(backupText(records));

async function press(page, selector) {
  await page.locator(selector).evaluate((button) => button.click());
}

async function tick(page, task) {
  await page.click('.nav-btn[data-tab="check"]');
  await page.locator(`#taskList input[data-task="${task}"]`).click();
}

async function openBackups(page) {
  await page.click('.nav-btn[data-tab="settings"]');
  await page.locator('#backupArea .backup-items, #backupArea .backup-status').first().waitFor();
}

/** Chooses a file for import; resolves once the host was asked for the backup before it. */
async function chooseImport(page, text) {
  await page.setInputFiles('#importFile', { name: 'backup.json', mimeType: 'application/json', buffer: Buffer.from(text) });
}

describe('automatic backups in the desktop host', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  describe('after changes and at closing', () => {
    it('hands over one backup of the records an interval after the first change, however many follow, and none without changes', async () => {
      const page = await openHeld(app, '2026-08-05T10:00:00', { storage: storageOf(RECORDS), init: hostStub() });
      await tick(page, 'hw');
      await page.clock.runFor(5 * 60_000);
      await tick(page, 'read');
      await page.clock.runFor(5 * 60_000 - 1000);
      assert.deepEqual(await writes(page), [], 'nothing before the interval has passed');
      await page.clock.runFor(1000);
      const today = { '2026-08-04': { hw: true }, '2026-08-05': { hw: true, read: true } };
      assert.deepEqual(await writes(page), [['interval', backupOf({ ...RECORDS, taskCheck: today })]]);
      // The backup is the export's text.
      assert.equal((await callsOf(page, 'backup.write'))[0].json, backupText({ ...RECORDS, taskCheck: today }));

      await page.clock.runFor(30 * 60_000);
      assert.equal((await writes(page)).length, 1, 'no change, no backup');
      // A change to the theme alone is not a record.
      await press(page, '.theme-btn[data-theme="cool"]');
      await page.clock.runFor(10 * 60_000);
      assert.equal((await writes(page)).length, 1);

      await tick(page, 'hw');
      await page.clock.runFor(10 * 60_000);
      const untick = { ...today, '2026-08-05': { hw: false, read: true } };
      assert.deepEqual((await writes(page)).slice(1), [['interval', backupOf({ ...RECORDS, taskCheck: untick })]]);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });

    const closings = [
      { name: 'stored records are handed over at closing, even unchanged', storage: storageOf(RECORDS), act: null, reasons: ['close'] },
      { name: 'a first start with nothing changed hands over nothing', storage: {}, act: null, reasons: [] },
      { name: 'a first start hands over what changed', storage: {}, act: (page) => press(page, '[data-guide-skip]'), reasons: ['close'] },
    ];
    for (const closing of closings) {
      it(`closing: ${closing.name}`, async () => {
        const page = await openHeld(app, '2026-08-05T10:00:00', { storage: closing.storage, init: hostStub({ list: [] }) });
        await page.waitForFunction(() => window.__host.answerers['backup.now']);
        if (closing.act) await closing.act(page);
        assert.equal(await page.evaluate(() => window.__host.answerers['backup.now'](null)), true);
        assert.deepEqual((await writes(page)).map(([reason]) => reason), closing.reasons);
        assert.deepEqual(page.errors, []);
        await page.context().close();
      });
    }
  });

  describe('before data is replaced', () => {
    const replacements = [
      {
        name: 'an import',
        reason: 'before-import',
        act: (page) => chooseImport(page, backupText(BACKED_UP)),
        after: BACKED_UP,
        dialogs: 1,
        done: '导入成功，设置与记录已更新 ✅',
      },
      {
        name: '恢复默认',
        reason: 'before-defaults',
        act: (page) => press(page, '#restoreDefaults'),
        after: null,
        dialogs: 2,
        done: '已恢复默认设置 ✅（打卡记录与连续打卡已清空，阅读记录保留）',
      },
    ];
    for (const replacement of replacements) {
      it(`${replacement.name} waits for the host to keep the data it replaces`, async () => {
        const page = await openHeld(app, '2026-08-05T10:00:00', { storage: storageOf(RECORDS), init: hostStub({ holdWrites: true }) });
        const dialogs = watchDialogs(page);
        await openBackups(page);
        await replacement.act(page);
        await page.waitForFunction(() => window.__host.calls.some((c) => c.method === 'backup.write'));
        assert.deepEqual(await writes(page), [[replacement.reason, backupOf(RECORDS)]]);
        assert.deepEqual(await storedRecords(page), RECORDS, 'nothing replaced before the host has answered');
        const listReads = (await callsOf(page, 'backup.list')).length;
        await page.evaluate(() => window.__host.release());
        await dialogs.reach(replacement.dialogs);
        // The list is read again, with the new backup.
        assert.equal((await callsOf(page, 'backup.list')).length, listReads + 1);
        if (replacement.after) assert.deepEqual(await storedRecords(page), replacement.after);
        else assert.deepEqual((await storedRecords(page)).profile, null);
        assert.equal(dialogs.texts.at(-1), replacement.done);
        assert.deepEqual(page.errors, []);
        await page.context().close();
      });
    }

    it('a full disk shows the save warning and asks before importing; declined, nothing changes', async () => {
      for (const accept of [false, true]) {
        const page = await openHeld(app, '2026-08-05T10:00:00', { storage: storageOf(RECORDS), init: hostStub({ writeError: 'disk full' }) });
        const dialogs = watchDialogs(page, { accept });
        await openBackups(page);
        await chooseImport(page, backupText(BACKED_UP));
        await dialogs.reach(1);
        assert.equal(await page.locator('#saveWarning').count(), 1);
        assert.equal(dialogs.texts[0], '未能先备份现在的数据：磁盘空间已满。\n仍要继续导入吗？');
        if (accept) {
          await dialogs.reach(2);
          assert.equal(dialogs.texts[1], '导入成功，设置与记录已更新 ✅');
          assert.deepEqual(await storedRecords(page), BACKED_UP);
        } else {
          assert.equal(await page.locator('#importFile').evaluate((input) => input.value), '');
          assert.deepEqual(dialogs.texts, ['未能先备份现在的数据：磁盘空间已满。\n仍要继续导入吗？']);
          assert.deepEqual(await storedRecords(page), RECORDS);
        }
        await page.context().close();
      }
    });
  });

  it('a backup larger than the host takes is not sent, and the page says so', async () => {
    const reading = Array.from({ length: 20000 }, (_, n) => ({ bookId: 'book1', date: '2026-08-04', amount: n }));
    const page = await openHeld(app, '2026-08-05T10:00:00', {
      storage: storageOf({ ...RECORDS, reading }),
      init: hostStub({ maxBytes: 1024 * 1024 }),
    });
    await tick(page, 'hw');
    await page.clock.runFor(10 * 60_000);
    assert.deepEqual(await callsOf(page, 'backup.write'), []);
    assert.match(await page.locator('.toast').last().textContent(),
      /^⚠️ 自动备份未保存：数据有 [\d.]+ MB，超过了自动备份 1 MB 的上限。请在「设置 → 数据管理」导出备份。$/);
    await page.context().close();
  });

  describe('the list in 设置 → 数据管理', () => {
    it('shows every backup newest first with its date, time and contents; an unreadable one has no 恢复; markup stays text', async () => {
      const hostile = { name: '<img src=x onerror="window.__xss=1">.json', at: '<b>2026</b>', readable: true,
        counts: { tasks: 1, checkInDays: 0, readingEntries: 0, milestones: 0 } };
      const odd = { name: 'qingchuan-backup-20260701-080000.json', at: '2026-07-01T08:00:00', readable: true, counts: { tasks: '<i>1</i>' } };
      const page = await openHeld(app, '2026-08-05T10:00:00', { storage: storageOf(RECORDS), init: hostStub({ list: [...LIST, hostile, odd] }) });
      await openBackups(page);
      assert.equal(await page.locator('#backupArea .backup-title').textContent(), '自动备份');
      assert.equal(await page.locator('#backupArea .backup-note').textContent(),
        '修改数据后会自动备份（最多每 10 分钟一次），关闭窗口时和导入、恢复之前也会备份。');
      const rows = await page.locator('#backupArea .backup-item').evaluateAll((items) => items.map((item) => [
        item.querySelector('.backup-when').textContent,
        item.querySelector('.backup-what').textContent,
        item.querySelector('button')?.getAttribute('aria-label') ?? null,
      ]));
      assert.deepEqual(rows, [
        ['2026-08-05 周三 09:15:00', '任务 1 项 · 打卡 2 天 · 阅读记录 0 条 · 里程碑 1 个', '恢复 2026-08-05 周三 09:15:00 的备份'],
        ['2026-08-04 周二 21:00:00', '无法读取，不能用来恢复', null],
        ['2026-08-01 周六 08:00:00', '任务 6 项 · 打卡 0 天 · 阅读记录 0 条 · 里程碑 3 个', '恢复 2026-08-01 周六 08:00:00 的备份'],
        [hostile.name, '任务 1 项 · 打卡 0 天 · 阅读记录 0 条 · 里程碑 0 个', `恢复 ${hostile.name} 的备份`],
        ['2026-07-01 周三 08:00:00', '无法读取，不能用来恢复', null],
      ]);
      assert.equal(await page.locator('#backupArea img, #backupArea b, #backupArea i').count(), 0);
      assert.equal(await page.evaluate(() => window.__xss), undefined);

      await page.locator('#backupArea [data-open-backups]').click();
      assert.deepEqual(await callsOf(page, 'backup.openFolder'), [{}]);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });

    it('in the high-contrast theme 高亮 the card with the list passes every accessibility rule, colour contrast included', async () => {
      // axe waits on timers of its own, so the fake clock runs here.
      const page = await app.open({
        storage: { ...storageOf(RECORDS), undefined: '"hi"' }, init: hostStub(), time: '2026-08-05T10:00:00',
        viewport: { width: 1280, height: 800 },
      });
      await openBackups(page);
      assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'hi');
      await injectAxe(page);
      assert.equal(describeViolations(blocking(await axeViolations(page, '.data-card'))), '');
      await page.context().close();
    });

    it('says when there are no backups yet, and when the list cannot be read', async () => {
      const page = await openHeld(app, '2026-08-05T10:00:00', { storage: storageOf(RECORDS), init: hostStub({ list: [] }) });
      await openBackups(page);
      assert.equal(await page.locator('#backupArea .backup-status').textContent(), '还没有自动备份。');
      await page.context().close();

      const failing = await openHeld(app, '2026-08-05T10:00:00', { storage: storageOf(RECORDS), init: hostStub({ listError: 'no folder' }) });
      await openBackups(failing);
      await failing.locator('#backupArea .backup-status', { hasText: '失败' }).waitFor();
      assert.equal(await failing.locator('#backupArea .backup-status').textContent(), '备份列表读取失败，请稍后重试');
      await failing.context().close();
    });

    it('恢复 asks, keeps the current data as a backup first, then restores the backup as an import would', async () => {
      const page = await openHeld(app, '2026-08-05T10:00:00', {
        storage: storageOf(RECORDS), init: hostStub({ files: { [NEWEST]: backupText(BACKED_UP) } }),
      });
      const question = '恢复备份会用 2026-08-05 周三 09:15:00 的备份（任务 1 项 · 打卡 2 天 · 阅读记录 0 条 · 里程碑 1 个）替换现在的设置与记录。\n现在的数据会先自动备份一份。确定继续吗？';
      await openBackups(page);

      const declined = watchDialogs(page, { accept: false });
      await page.locator(`[data-restore-backup="${NEWEST}"]`).click();
      await declined.reach(1);
      assert.deepEqual(declined.texts, [question]);
      assert.deepEqual(await callsOf(page, 'backup.read'), []);
      assert.deepEqual(await callsOf(page, 'backup.write'), []);
      declined.stop();

      const accepted = watchDialogs(page);
      await page.locator(`[data-restore-backup="${NEWEST}"]`).click();
      await accepted.reach(2);
      assert.deepEqual(accepted.texts, [question, '已恢复 2026-08-05 周三 09:15:00 的备份，设置与记录已更新 ✅']);
      assert.deepEqual(await callsOf(page, 'backup.read'), [{ name: NEWEST }]);
      assert.deepEqual(await writes(page), [['before-restore', backupOf(RECORDS)]]);
      assert.deepEqual(await storedRecords(page), BACKED_UP);
      // The screen shows the restored data: the subtitle names the restored profile.
      assert.match(await page.locator('#subTitle').textContent(), /小川/);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });

    it('a backup the host cannot read is not restored and nothing is backed up for it', async () => {
      const page = await openHeld(app, '2026-08-05T10:00:00', { storage: storageOf(RECORDS), init: hostStub() });
      const dialogs = watchDialogs(page);
      await openBackups(page);
      await page.locator(`[data-restore-backup="${NEWEST}"]`).click();
      await dialogs.reach(2);
      assert.equal(dialogs.texts[1], '恢复失败：这份备份无法读取，原有数据保持不变');
      assert.deepEqual(await callsOf(page, 'backup.write'), []);
      assert.deepEqual(await storedRecords(page), RECORDS);
      await page.context().close();
    });
  });

  describe('a start without records', () => {
    const starts = [
      { name: 'nothing stored', storage: {} },
      { name: 'only records that cannot be read', storage: { [KEY.schedule]: '[{"time"', [KEY.tasks]: '{}', [KEY.profile]: '"小雨"', undefined: '"cool"' } },
    ];
    const offer = '本机没有找到已保存的数据，但找到了自动备份。\n最新一份：2026-08-05 周三 09:15:00（任务 1 项 · 打卡 2 天 · 阅读记录 0 条 · 里程碑 1 个）\n要用它恢复数据吗？点「取消」则重新开始。';
    for (const start of starts) {
      it(`(${start.name}) offers the newest readable backup before the welcome guide; accepted, every record comes back`, async () => {
        const page = await openHeld(app, '2026-08-05T10:00:00', {
          storage: start.storage, init: hostStub({ holdList: true, files: { [NEWEST]: backupText(BACKED_UP) } }),
        });
        const dialogs = watchDialogs(page);
        assert.equal(await page.locator('#guideOverlay.show').count(), 0, 'the guide waits for the offer');
        await page.evaluate(() => window.__host.openList());
        await dialogs.reach(2);
        assert.deepEqual(dialogs.texts, [offer, '已恢复 2026-08-05 周三 09:15:00 的备份，设置与记录已更新 ✅']);
        assert.deepEqual(await storedRecords(page), BACKED_UP);
        assert.deepEqual(await callsOf(page, 'backup.write'), [], 'the sample data on screen is not backed up');
        // The restored profile has a name: no guide.
        assert.equal(await page.locator('#guideOverlay.show').count(), 0);
        await page.reload();
        assert.deepEqual(await storedRecords(page), BACKED_UP);
        assert.deepEqual(page.errors, []);
        await page.context().close();
      });
    }

    it('declined, the first start goes on as always: the welcome guide, nothing stored', async () => {
      const page = await openHeld(app, '2026-08-05T10:00:00', { init: hostStub({ holdList: true }) });
      const dialogs = watchDialogs(page, { accept: false });
      await page.evaluate(() => window.__host.openList());
      await page.locator('#guideOverlay.show').waitFor();
      assert.deepEqual(dialogs.texts, [offer]);
      assert.deepEqual(await readStorage(page), {});
      assert.deepEqual(await callsOf(page, 'backup.read'), []);
      await page.context().close();
    });

    const noOffers = [
      { name: 'with stored records', storage: storageOf(RECORDS), list: LIST, guide: false },
      { name: 'without backups', storage: {}, list: [], guide: true },
      { name: 'with only unreadable backups', storage: {}, list: [LIST[1]], guide: true },
    ];
    for (const noOffer of noOffers) {
      it(`offers nothing ${noOffer.name}`, async () => {
        const page = await openHeld(app, '2026-08-05T10:00:00', { storage: noOffer.storage, init: hostStub({ list: noOffer.list }) });
        const dialogs = watchDialogs(page);
        if (noOffer.guide) await page.locator('#guideOverlay.show').waitFor();
        await page.clock.runFor(1000);
        assert.deepEqual(dialogs.texts, []);
        assert.equal(await page.locator('#guideOverlay.show').count(), noOffer.guide ? 1 : 0);
        await page.context().close();
      });
    }
  });

  it('in a browser nothing of it shows, and nothing is asked', async () => {
    const page = await openHeld(app, '2026-08-05T10:00:00', { storage: storageOf(RECORDS) });
    await page.click('.nav-btn[data-tab="settings"]');
    assert.equal(await page.locator('#backupArea').isHidden(), true);
    assert.equal(await page.locator('#backupArea').innerHTML(), '');
    await page.context().close();
  });
});
