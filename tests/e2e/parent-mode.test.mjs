// Parent mode in the browser: setting, changing and switching off the PIN in
// the card, the recovery code shown once, every parent control asking for
// the PIN while the child's daily use stays open, the unlock ending after
// five idle minutes, a hidden page or 🔒 锁定, the wait after wrong PINs kept
// across a reload, and the PIN never reaching storage, a backup file or the
// console. Playwright's clock stands for time throughout.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { startApp, openHeld, partsLaidOut, readStorage } from '../lib/app.mjs';
import { newParentRecord, recoveryCodeText } from '../../ui/src/rules/parent-pin.js';

const PIN = '739146';
const CODE = 'QW7ERT3YUPAS';
const PARENT_KEY = 'qingchuan_parentpin_v1';
const TODAY = '2026-08-05';

const RECORDS = {
  qingchuan_profile_v1: { name: '小雨' },
  qingchuan_tasks_v1: [{ id: 'hw', name: '暑假作业', target: '≥5页', emoji: '📝' }, { id: 'math', name: '口算', target: '1页', emoji: '🔢' }],
  qingchuan_taskcheck_v1: { [TODAY]: { hw: true } },
  qingchuan_shortterm_v1: [{ date: '2026-08-04', name: '本周二目标' }],
  qingchuan_readingplans_v1: [{ id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: 200, startDate: '2026-08-01' }],
  qingchuan_reading_v1: [{ bookId: 'book1', date: '2026-08-04', amount: 15 }],
};

// The desktop host's bridge, as far as the data card's backup list needs it;
// every call is kept in window.__calls.
const HOST_STUB = `(() => {
  window.__calls = [];
  const list = [{ name: 'qingchuan-backup-20260804-210000.json', at: '2026-08-04T21:00:00', readable: true,
    counts: { tasks: 2, checkInDays: 1, readingEntries: 1, milestones: 1 } }];
  window.qingchuanHost = Object.freeze({
    invoke(method, params) {
      window.__calls.push(method);
      return method === 'backup.list' ? Promise.resolve(list) : Promise.reject(new Error('unknown method ' + method));
    },
    answer() {},
    storage: Object.freeze({ persistent: true }),
    backups: Object.freeze({ intervalMs: 600000, maxBytes: 16777216 }),
  });
})();`;

// window.print records its calls instead of opening a dialog.
const PRINT_STUB = 'window.__prints = 0; window.print = () => { window.__prints += 1; window.dispatchEvent(new Event("afterprint")); };';

/** Every console message and uncaught error of the page, for the check that no secret is written there. */
function recordConsole(page) {
  const lines = [];
  page.on('console', (message) => lines.push(message.text()));
  page.on('pageerror', (error) => lines.push(String(error)));
  return lines;
}

const prompt = (page) => page.locator('#parentPrompt');
const veils = (page) => page.locator('.parent-veil');
// A tab's cards below the view are laid out a frame after it opens; until
// then what lies in them cannot be scrolled to, as a person never tries.
async function tab(page, name) {
  await page.click(`.nav-btn[data-tab="${name}"]`);
  await partsLaidOut(page);
}

async function unlock(page, pin = PIN) {
  await page.click('#parentState [data-parent-unlock]');
  await page.fill('#parentPromptInput', pin);
  await page.keyboard.press('Enter');
  await prompt(page).waitFor({ state: 'hidden' });
}

/** Clicks where a control is, as a person would: on a veiled area the veil takes the click. */
async function clickWhere(page, selector) {
  const control = page.locator(selector).first();
  // Centred, clear of the fixed header and the bottom bar.
  await control.evaluate((element) => element.scrollIntoView({ block: 'center' }));
  const box = await control.boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

describe('parent mode', () => {
  let app;
  let seeded;
  before(async () => {
    app = await startApp();
    seeded = { ...RECORDS, [PARENT_KEY]: await newParentRecord(PIN, CODE, { iterations: 100_000 }) };
  });
  after(async () => {
    await app.close();
  });

  it('the card sets a PIN, shows the recovery code once, changes the PIN and switches off; no secret is stored, exported or logged', async () => {
    const page = await openHeld(app, `${TODAY}T10:00:00`, { storage: RECORDS });
    const logged = recordConsole(page);
    const dialogs = [];
    page.on('dialog', (dialog) => dialogs.push(dialog.message()) && dialog.accept());
    await tab(page, 'settings');
    const note = page.locator('#parentNote');
    const submit = (kind, fields) => page.locator(`[data-parent-form="${kind}"]`).evaluate((form, values) => {
      for (const [name, value] of Object.entries(values)) form.elements.namedItem(name).value = value;
      form.requestSubmit();
    }, fields);

    for (const [pin, again, said] of [['12', '12', 'PIN 须为 4 到 8 位数字'], [PIN, '739147', '两次输入的 PIN 不一致']]) {
      await submit('set', { pin, again });
      assert.equal(await note.textContent(), said);
    }
    assert.equal(PARENT_KEY in (await readStorage(page)), false);

    await submit('set', { pin: PIN, again: PIN });
    await page.locator('.parent-code-text').waitFor();
    const code = (await page.locator('.parent-code-text').textContent()).replaceAll('-', '');
    assert.match(code, /^[A-HJKMNP-Z2-9]{12}$/);
    assert.equal(await page.locator('.parent-code-save').textContent(), '请抄下并妥善保存');
    assert.equal(await page.locator('#parentState').textContent(), '🔓 家长已解锁🔒 锁定');
    await page.click('[data-parent-copied]');
    assert.equal(await page.locator('.parent-code').count(), 0);

    // Unlocked: the backup file goes out without the parent record, and an
    // import that names one leaves the stored record alone.
    const stored = (await readStorage(page))[PARENT_KEY];
    const download = page.waitForEvent('download');
    await page.click('#exportSettings');
    const exported = await readFile(await (await download).path(), 'utf8');
    assert.deepEqual(Object.keys(JSON.parse(exported)), ['_type', '_v', 'schedule', 'tasks', 'alarms', 'shortTermMilestones',
      'readingPlans', 'profile', 'taskCheck', 'reading', 'milestoneDone']);
    const file = { ...JSON.parse(exported), [PARENT_KEY]: null, parentPin: { v: 1 } };
    const imported = page.waitForEvent('dialog');
    await page.setInputFiles('#importFile', { name: 'b.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(file)) });
    await imported;
    assert.deepEqual(dialogs, ['导入成功，设置与记录已更新 ✅']);
    assert.deepEqual((await readStorage(page))[PARENT_KEY], stored);

    await page.locator('.parent-more summary', { hasText: '修改 PIN' }).click();
    await submit('change', { old: '111111', pin: '2468', again: '2468' });
    await page.waitForFunction(() => document.getElementById('parentNote').textContent !== '');
    assert.equal(await note.textContent(), 'PIN 不正确');
    await submit('change', { old: PIN, pin: '2468', again: '2468' });
    await page.waitForFunction(() => document.getElementById('parentNote').textContent === '已修改 PIN');
    await page.locator('.parent-more summary', { hasText: '关闭家长模式' }).click();
    await submit('remove', { old: '2468' });
    await page.waitForFunction(() => document.getElementById('parentNote').textContent === '已关闭家长模式');
    assert.equal(await page.locator('#parentState').textContent(), '');

    // The salts and hashes kept are long hex texts, which hold a run of digits
    // such as "2468" by chance; they are left out of the search.
    const everything = (JSON.stringify(await readStorage(page)) + exported + logged.join('\n')).replace(/[0-9a-f]{32,}/g, '');
    for (const secret of [PIN, '2468', code, recoveryCodeText(code)]) assert.equal(everything.includes(secret), false, secret);
    assert.equal(PARENT_KEY in (await readStorage(page)), false);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('locked: each parent control asks for the PIN and does nothing without it', async () => {
    const page = await openHeld(app, `${TODAY}T10:00:00`, { storage: seeded, init: HOST_STUB });
    const happened = [];
    page.on('dialog', (dialog) => happened.push('dialog ' + dialog.message()) && dialog.dismiss());
    page.on('download', () => happened.push('download'));
    page.on('filechooser', () => happened.push('file chooser'));
    const before = await readStorage(page);

    const locked = [
      ['settings', '#saveSettings', '保存设置'],
      ['settings', '#setSchedule .s-content', '作息表'],
      ['settings', '#addTaskRow', '每日任务'],
      ['settings', '#setAlarms input[data-afield="enabled"]', '闹钟时间表'],
      ['settings', '[data-pf="name"]', '个人档案'],
      ['settings', '#saveProfile', '保存档案'],
      ['settings', '#reGuideBtn', '初次见面'],
      ['settings', '#exportSettings', '数据管理'],
      ['settings', '#importSettings', '数据管理'],
      ['settings', '#restoreDefaults', '数据管理'],
      ['settings', '[data-restore-backup]', '数据管理'],
      ['check', '#resetTodayBtn', '重置今日'],
      ['read', '#readLogList .del', '删除阅读记录'],
      ['read', '#clearReadLog', '清空阅读记录'],
    ];
    for (const [where, selector, named] of locked) {
      await tab(page, where);
      await clickWhere(page, selector);
      assert.equal(await prompt(page).isVisible(), true, selector);
      assert.equal(await page.locator('#parentPromptWhy').textContent(), `「${named}」已由家长锁定，输入家长 PIN 解锁后才能使用。`);
      await page.click('#parentPromptCancel');
      assert.equal(await prompt(page).isVisible(), false);
    }
    // Under a veil nothing takes the keyboard's focus either.
    await tab(page, 'settings');
    assert.equal(await page.locator('#setSchedule .s-content').first().evaluate((field) => {
      field.focus();
      return document.activeElement === field;
    }), false);

    await page.clock.runFor(15_000);
    assert.deepEqual(happened, []);
    assert.deepEqual(await readStorage(page), before);
    assert.equal(await page.locator('#guideOverlay.show').count(), 0);
    // Only reads: no backup written or read, no file saved.
    assert.deepEqual(await page.evaluate(() => [...new Set(window.__calls)].sort()), ['app.version', 'backup.list', 'parent.takeResetRequest']);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('locked: the child\'s daily use stays open', async () => {
    const page = await openHeld(app, `${TODAY}T10:00:00`, { storage: seeded, init: PRINT_STUB });
    const daily = [
      ['tick a task', 'check', (p) => p.click('#taskList input[data-task="math"]'),
        (s) => assert.deepEqual(s.qingchuan_taskcheck_v1[TODAY], { hw: true, math: true })],
      ['mark a milestone', 'today', (p) => p.click('#milestoneList [data-milestone="2026-08-04||本周二目标"]'),
        (s) => assert.ok(s.qingchuan_milestone_v1['2026-08-04||本周二目标'])],
      ['add a routine reminder', 'today', (p) => p.click('#todaySchedule .add-alarm-btn:not(.added)'),
        (s) => assert.equal(s.qingchuan_alarms_v1.length, 7)],
      ['record reading', 'read', async (p) => {
        await p.selectOption('#readBook', 'book1');
        await p.fill('#readAmount', '12');
        await p.click('#readForm button[type="submit"]');
      }, (s) => assert.equal(s.qingchuan_reading_v1.length, 2)],
      ['start the timer', 'timer', async (p) => {
        await p.click('#timerStart');
        await p.clock.runFor(2000);
        assert.equal(await p.locator('#timerDisplay').textContent(), '24:58');
      }, () => {}],
      ['print', 'settings', (p) => p.click('#printModuleBtn'), async () => assert.equal(await page.evaluate(() => window.__prints), 1)],
    ];
    for (const [name, where, act, check] of daily) {
      await tab(page, where);
      await act(page);
      assert.equal(await prompt(page).isVisible(), false, name);
      await check(await readStorage(page));
    }
    assert.equal(await page.locator('#parentState').textContent(), '🔒 已锁定');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('the unlock ends after five minutes without input, when the page is hidden, at 🔒 锁定 and at a reload', async () => {
    const page = await openHeld(app, `${TODAY}T10:00:00`, { storage: seeded });
    await tab(page, 'settings');
    const isLocked = async () => (await veils(page).count()) > 0 && (await page.locator('#parentState').textContent()) === '🔒 已锁定';

    await unlock(page);
    assert.equal(await isLocked(), false);
    assert.equal(await veils(page).count(), 0);
    await page.clock.runFor(4 * 60_000);
    await page.mouse.move(300, 300);
    await page.clock.runFor(4 * 60_000 + 59_000);
    assert.equal(await isLocked(), false, 'input at minute four keeps it open until minute nine');
    await page.clock.runFor(1000);
    assert.equal(await isLocked(), true, 'five minutes after the last input');

    const ways = [
      ['the page hidden', () => page.evaluate(() => {
        Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
        delete document.visibilityState;
      })],
      ['🔒 锁定', () => page.click('#parentState [data-parent-lock]')],
      ['a reload', async () => {
        await page.reload();
        await tab(page, 'settings');
      }],
    ];
    for (const [name, lockAgain] of ways) {
      await unlock(page);
      assert.equal(await isLocked(), false, name);
      await lockAgain();
      assert.equal(await isLocked(), true, name);
    }
    await page.context().close();
  });

  it('five wrong PINs make the prompt wait 30 s, kept across a reload, then 60 s; the recovery code unlocks at once and leads to a new PIN', async () => {
    const page = await openHeld(app, `${TODAY}T10:00:00`, { storage: seeded });
    const error = page.locator('#parentPromptError');
    const tryPin = async (pin) => {
      await page.fill('#parentPromptInput', pin);
      await page.click('#parentPromptOk');
    };
    await page.click('#parentState [data-parent-unlock]');
    for (let i = 1; i <= 4; i++) {
      await tryPin('000000');
      await page.waitForFunction(() => document.getElementById('parentPromptError').textContent === 'PIN 不正确');
      await page.locator('#parentPromptError').evaluate((line) => { line.textContent = ''; });
    }
    await tryPin('000000');
    await page.waitForFunction(() => document.getElementById('parentPromptInput').disabled);
    assert.equal(await error.textContent(), 'PIN 错误次数过多，请 30 秒后再试');

    await page.reload();
    await page.clock.runFor(20_000);
    await page.click('#parentState [data-parent-unlock]');
    assert.equal(await page.locator('#parentPromptInput').isDisabled(), true);
    assert.equal(await error.textContent(), 'PIN 错误次数过多，请 10 秒后再试');
    await page.clock.runFor(10_000);
    assert.equal(await page.locator('#parentPromptInput').isDisabled(), false);
    await tryPin('000000');
    await page.waitForFunction(() => document.getElementById('parentPromptInput').disabled);
    assert.equal(await error.textContent(), 'PIN 错误次数过多，请 60 秒后再试');

    // Forgotten: the recovery code, as copied by hand, is taken during the wait.
    await page.click('#parentPromptMode');
    await page.fill('#parentPromptInput', 'qw7e-rt3y upas');
    await page.click('#parentPromptOk');
    await prompt(page).waitFor({ state: 'hidden' });
    assert.equal(await page.locator('#tab-settings').getAttribute('class'), 'tab-panel active');
    assert.equal(await page.locator('#parentBody .parent-status').textContent(), '已用恢复码解锁，请设置新的 PIN：');
    await page.fill('[data-parent-form="new"] input[name="pin"]', '2468');
    await page.fill('[data-parent-form="new"] input[name="again"]', '2468');
    await page.click('[data-parent-form="new"] button[type="submit"]');
    await page.locator('.parent-code-text').waitFor();
    assert.notEqual((await page.locator('.parent-code-text').textContent()).replaceAll('-', ''), CODE);

    await page.reload();
    await unlock(page, '2468');
    assert.equal(await veils(page).count(), 0);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('a stored PIN that cannot be read counts as none and says so', async () => {
    const page = await openHeld(app, `${TODAY}T10:00:00`, { storage: { ...RECORDS, [PARENT_KEY]: '{"v":1,"pin":' } });
    assert.equal(await page.locator('#parentState').textContent(), '⚠️ 家长 PIN 无法读取');
    await page.click('#parentState [data-parent-card]');
    assert.equal(await page.locator('#parentBody .parent-warning').textContent(), '⚠️ 保存的家长 PIN 无法读取，现按未设置 PIN 处理。请重新设置 PIN。');
    assert.equal(await veils(page).count(), 0);
    await tab(page, 'check');
    await page.click('#resetTodayBtn');
    assert.equal(await prompt(page).isVisible(), false);
    assert.equal(TODAY in (await readStorage(page)).qingchuan_taskcheck_v1, false);
    await page.context().close();
  });
});
