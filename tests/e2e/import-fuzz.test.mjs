// Imports a few hundred generated, malformed backup files one after another
// into one page and visits every tab after each: whatever a file holds, no
// render may throw, no tab may stay empty, and no text may turn into markup.
// The files come from a seeded generator, so a failure names a file that can
// be generated again.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp } from '../lib/app.mjs';
import { seededRandom } from '../lib/seeded-random.mjs';

// IMPORT_FUZZ_FILES and IMPORT_FUZZ_SEED repeat a failing run or widen it.
const FILES = Number(process.env.IMPORT_FUZZ_FILES ?? 300);
const SEED = Number(process.env.IMPORT_FUZZ_SEED ?? 20260805);
const TABS = ['today', 'check', 'timer', 'read', 'settings'];
const RECORDS = ['schedule', 'tasks', 'alarms', 'shortTermMilestones', 'readingPlans', 'profile', 'taskCheck', 'reading', 'milestoneDone'];
const FIELDS = ['time', 'content', 'emoji', 'type', 'day', 'id', 'name', 'target', 'enabled', 'repeat', 'date', 'mode', 'daily', 'total', 'startDate', 'finishDate', 'bookId', 'amount', 'gender', 'birthday', 'stage'];

function generator(seed) {
  const { random, pick } = seededRandom(seed);
  const texts = [
    '',
    ' ',
    '学习',
    '工作日',
    '节假日',
    'pages',
    'time',
    'once',
    '07:30-08:00',
    '25:99',
    '2026-08-05',
    '2026-02-30',
    '0000-00-00',
    'book1',
    'hw',
    '__proto__',
    'constructor',
    'toString',
    '<img src=x onerror="window.__xss=1">',
    '"><script>window.__xss=1</script>',
    "javascript:window.__xss=1",
    '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}',
    '\uFE0F',
    '\u202E反向',
    '-'.repeat(3),
  ];
  const scalar = () =>
    pick([
      () => null,
      // eslint-disable-next-line no-loss-of-precision -- a number past 2^53 on purpose
      () => pick([0, -1, 1, 2.5, -200, 1e21, -1e308, 9007199254740993]),
      () => pick([true, false]),
      () => pick(texts),
      // Text far longer than a row or a field shows, and cheap enough to
      // draw on every tab 300 times; a backup too large for the storage is
      // the backup tests' case.
      () => 'x'.repeat(Math.floor(random() * 5) * 2500),
    ])();
  const value = (depth) =>
    depth <= 0 || random() < 0.55
      ? scalar()
      : random() < 0.5
        ? Array.from({ length: Math.floor(random() * 4) }, () => value(depth - 1))
        : Object.fromEntries(Array.from({ length: Math.floor(random() * 4) }, () => [pick([...FIELDS, ...texts]), value(depth - 1)]));
  // A row with the right field names and values of any kind, or no row at all.
  const row = () =>
    random() < 0.25 ? value(2) : Object.fromEntries(FIELDS.filter(() => random() < 0.4).map((field) => [field, random() < 0.5 ? pick(texts) : value(2)]));
  const map = () =>
    Object.fromEntries(Array.from({ length: Math.floor(random() * 5) }, () => [pick(texts), random() < 0.5 ? row() : value(2)]));
  const member = (name) =>
    pick([
      () => Array.from({ length: Math.floor(random() * 6) }, row),
      () => (name === 'taskCheck' || name === 'milestoneDone' || name === 'profile' ? map() : row()),
      () => value(3),
    ])();

  return function nextFile() {
    const roll = random();
    if (roll < 0.05) return pick(['{', '', 'nul', '[1,', '{"schedule": [}', '\uFEFF{}']);
    if (roll < 0.1) return JSON.stringify(value(3));
    const file = { _type: pick(['qingchuan_settings_export', 5, null]), _v: pick([1, '1', [], 99]) };
    for (const name of RECORDS) if (random() < 0.8) file[name] = member(name);
    return JSON.stringify(file);
  };
}

describe('importing malformed backup files', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  it(`${FILES} generated files, each followed by a visit to every tab`, async () => {
    // Message boxes are recorded instead of shown, so the loop runs inside the page.
    const page = await app.open({
      storage: { qingchuan_profile_v1: { name: '小雨' } },
      init: () => {
        window.__messages = [];
        window.alert = (message) => {
          window.__messages.push(String(message));
          window.__answered?.();
        };
        window.confirm = () => true;
      },
    });
    const nextFile = generator(SEED);
    for (let i = 0; i < FILES; i++) {
      const text = nextFile();
      const result = await page.evaluate(
        async ({ text, tabs }) => {
          const input = document.getElementById('importFile');
          const files = new DataTransfer();
          files.items.add(new File([text], 'backup.json', { type: 'application/json' }));
          input.files = files.files;
          const answered = new Promise((resolve) => (window.__answered = resolve));
          input.dispatchEvent(new Event('change'));
          await answered;
          const blank = [];
          for (const tab of tabs) {
            document.querySelector(`.nav-btn[data-tab="${tab}"]`).click();
            const panel = document.getElementById('tab-' + tab);
            if (!panel.classList.contains('active') || panel.innerText.trim() === '') blank.push(tab);
          }
          return { message: window.__messages.at(-1), blank, cleared: input.value === '' };
        },
        { text, tabs: TABS },
      );
      const where = `file ${i} (seed ${SEED}): ${text.slice(0, 300)}`;
      assert.match(result.message, /^导入(成功，设置与记录已更新 ✅|失败：)/, where);
      assert.deepEqual(result.blank, [], where);
      assert.equal(result.cleared, true, where);
      assert.deepEqual(page.errors, [], where);
      // Every so often let the one-second timers run over the imported data,
      // and restart from what was stored.
      if (i % 25 === 24) {
        await page.clock.runFor(2000);
        assert.deepEqual(page.errors, [], 'timers after ' + where);
        await page.reload();
        for (const tab of TABS) await page.evaluate((t) => document.querySelector(`.nav-btn[data-tab="${t}"]`).click(), tab);
        assert.deepEqual(page.errors, [], 'restart after ' + where);
      }
    }
    assert.equal(await page.evaluate(() => window.__xss), undefined);
    await page.context().close();
  });
});
