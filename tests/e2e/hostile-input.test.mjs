// Every text the planner shows can come from an imported file. Fill every text
// field of every record with markup, attribute breakers, script addresses, huge
// and malformed strings, then show every tab, the guide, the tour and the print
// sheet: nothing may run, nothing may be injected, nothing may throw.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, answerDialogs } from '../lib/app.mjs';

const PAYLOADS = [
  '<img src=x onerror="window.__canary=(window.__canary||0)+1">',
  '"><script>window.__canary=(window.__canary||0)+1</script>',
  "'><svg onload=\"window.__canary=(window.__canary||0)+1\">",
  'javascript:window.__canary=(window.__canary||0)+1',
  '</textarea></title><style>*{display:none}</style>',
  '&lt;b&gt;&amp;&quot;',
  '\u202Eevil\u202C \u200F\u200E',
  '\uD800 lone \uDFFF',
  'x'.repeat(20000),
];

/** A backup whose every text field cycles through the payloads. */
function hostileBackup() {
  let n = 0;
  const p = () => PAYLOADS[n++ % PAYLOADS.length];
  const rows = (count, make) => Array.from({ length: count }, make);
  const plans = rows(PAYLOADS.length, (_, i) => ({
    id: p(), name: p(), mode: i % 2 ? p() : 'pages', daily: p(), total: i % 3 ? 10 : p(), startDate: p(), finishDate: i % 2 ? p() : '',
  }));
  const milestones = rows(PAYLOADS.length, () => ({ date: p(), name: p() }));
  return {
    _type: p(),
    _v: p(),
    schedule: rows(PAYLOADS.length, () => ({ time: p(), content: p(), emoji: p(), type: p(), day: p() })),
    tasks: rows(PAYLOADS.length, () => ({ id: p(), name: p(), target: p(), emoji: p() })),
    alarms: rows(PAYLOADS.length, () => ({ time: p(), content: p(), enabled: true, repeat: p() })),
    shortTermMilestones: milestones,
    readingPlans: plans,
    profile: { name: p(), gender: p(), birthday: p(), stage: p(), startDate: p() },
    taskCheck: Object.fromEntries(rows(PAYLOADS.length, () => [p(), { [p()]: true, [p()]: false }])),
    reading: plans.map((plan) => ({ bookId: plan.id, date: p(), amount: p() })),
    milestoneDone: Object.fromEntries(milestones.map((m) => [`${m.date}||${m.name}`, true]).concat([[p(), true]])),
  };
}

const WATCH = () => {
  // Blocks real print dialogs and counts elements that only a payload could add.
  window.print = () => {};
  window.__injected = () =>
    document.querySelectorAll('img[src="x"], svg[onload], [onerror], [onload], script:not([type="module"]), style:not([data-app])').length;
};

describe('hostile input', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  it('an imported file full of payloads renders everywhere as plain text', async () => {
    const page = await app.open({ init: WATCH, storage: { qingchuan_profile_v1: { name: '小雨' } } });
    const dialogs = answerDialogs(page);
    await page.locator('.nav-btn[data-tab="settings"]').click();
    await page.locator('#importFile').setInputFiles({
      name: 'hostile.json',
      mimeType: 'application/json',
      buffer: Buffer.from(JSON.stringify(hostileBackup())),
    });
    await page.waitForFunction(() => true);
    assert.ok(dialogs.length >= 1, 'the import answered with a message');

    for (const tab of ['today', 'check', 'timer', 'read', 'settings']) {
      await page.locator(`.nav-btn[data-tab="${tab}"]`).click();
      await page.clock.runFor(1100);
    }
    await page.locator('#printModuleBtn').click();
    await page.locator('#reGuideBtn').click();
    await page.locator('[data-guide-skip]').first().click();
    await page.locator('#tourSkip').click();

    const printed = await page.locator('#printModuleArea').textContent();
    assert.ok(printed.includes('<img src=x onerror='), 'the print sheet shows the markup as text');
    assert.ok((await page.locator('#setTasks').innerHTML()).includes('&lt;img src=x'), 'the editors show the markup as text');
    assert.equal(await page.evaluate(() => window.__canary), undefined, 'no payload ran');
    assert.equal(await page.evaluate(() => window.__injected()), 0, 'no payload added an element');
    assert.equal(await page.locator('.app-main').isVisible(), true);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});
