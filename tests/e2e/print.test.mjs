// Print sheets: what the print button composes from the saved records, and the
// printing mark on the body that must never outlive the print dialog.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, answerDialogs, partsLaidOut } from '../lib/app.mjs';

// window.print is replaced before the page runs: it records whether the body
// was marked and what the area held, and either reports the end of printing
// (as browsers do) or just returns (as WebKitGTK does when the dialog is cancelled).
function stubPrint({ afterprint }) {
  return `
    window.__prints = [];
    window.print = () => {
      window.__prints.push({
        marked: document.body.classList.contains('printing-module'),
        area: document.getElementById('printModuleArea').innerHTML,
      });
      ${afterprint ? "window.dispatchEvent(new Event('afterprint'));" : ''}
    };`;
}

const SAVED = {
  qingchuan_profile_v1: { name: '小雨<b>' },
  qingchuan_schedule_v1: [
    { time: '07:30-08:00', content: '起床', emoji: '🌅', type: '休息' },
    { time: '08:00-08:30', content: '<i>晨读</i>', type: '学习', day: '工作日' },
    null,
  ],
  qingchuan_tasks_v1: [{ id: 'hw', name: '暑假作业', target: '≥5页', emoji: '📝' }],
  qingchuan_shortterm_v1: [{ date: '2026-08-15', name: '暑假作业完成50%' }],
};

async function sheet(page) {
  return page.evaluate(() => {
    const area = document.getElementById('printModuleArea');
    const text = (el) => el.textContent;
    return {
      header: [...area.querySelectorAll('.pm-header')].map((h) => ({
        logo: h.querySelector('img.pm-logo')?.getAttribute('src'),
        alt: h.querySelector('img.pm-logo')?.getAttribute('alt'),
        brand: text(h.querySelector('.pm-brand')),
      })),
      blocks: [...area.querySelectorAll('.pm-block')].map((b) => ({
        title: text(b.querySelector('h2.pm-title')),
        head: [...b.querySelectorAll('table.pm-table thead th')].map(text),
        rows: [...b.querySelectorAll('table.pm-table tbody tr')].map((tr) => [...tr.cells].map(text)),
      })),
      footer: [...area.querySelectorAll('.pm-footer')].map(text),
      order: [...area.children].map((el) => el.className),
      markup: area.querySelectorAll('b, i').length,
    };
  });
}

describe('print sheets', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  async function openSettings(options) {
    const page = await app.open(options);
    await page.click('.nav-btn[data-tab="settings"]');
    await partsLaidOut(page);
    return page;
  }

  it('prints every ticked module from the saved records, escaped, between header and footer', async () => {
    const page = await openSettings({ storage: SAVED, init: stubPrint({ afterprint: true }) });
    for (const id of ['printSchedule', 'printTasks', 'printMilestones']) assert.equal(await page.isChecked('#' + id), true, id);
    await page.click('#printModuleBtn');
    const footer = (await page.textContent('#footer')).trim();
    assert.deepEqual(await sheet(page), {
      header: [{ logo: './assets/icons/icon-192.png', alt: '', brand: '晴川历' }],
      blocks: [
        {
          title: '小雨<b> 的作息表',
          head: ['重复', '时间', '内容', '分类'],
          rows: [
            ['每天', '07:30-08:00', '🌅 起床', '休息'],
            ['工作日', '08:00-08:30', ' <i>晨读</i>', '学习'],
            ['每天', '', ' ', ''],
          ],
        },
        { title: '小雨<b> 的每日任务', head: ['任务', '目标'], rows: [['暑假作业', '≥5页']] },
        { title: '小雨<b> 的短期里程碑', head: ['截止日期', '目标'], rows: [['2026-08-15', '暑假作业完成50%']] },
      ],
      footer: [footer],
      order: ['pm-header', 'pm-block', 'pm-block', 'pm-block', 'pm-footer'],
      markup: 0,
    });
    assert.ok(footer.length > 0);
    await page.context().close();
  });

  it('only 每日任务 ticked: header, one block titled with 我, footer', async () => {
    // Without a name the welcome guide covers the page, so the clicks go through script.
    const page = await app.open({ storage: { ...SAVED, qingchuan_profile_v1: {} }, init: stubPrint({ afterprint: true }) });
    await page.evaluate(() => {
      document.querySelector('.nav-btn[data-tab="settings"]').click();
      document.getElementById('printSchedule').click();
      document.getElementById('printMilestones').click();
      document.getElementById('printModuleBtn').click();
    });
    const printed = await sheet(page);
    assert.deepEqual(printed.order, ['pm-header', 'pm-block', 'pm-footer']);
    assert.deepEqual(printed.blocks.map((b) => b.title), ['我 的每日任务']);
    await page.context().close();
  });

  it('empty lists print their titles over header rows alone', async () => {
    const empty = { qingchuan_profile_v1: { name: '阿木' }, qingchuan_schedule_v1: [], qingchuan_tasks_v1: [], qingchuan_shortterm_v1: [] };
    const page = await openSettings({ storage: empty, init: stubPrint({ afterprint: true }) });
    await page.click('#printModuleBtn');
    const printed = await sheet(page);
    assert.deepEqual(
      printed.blocks.map((b) => [b.title, b.head.length, b.rows.length]),
      [['阿木 的作息表', 4, 0], ['阿木 的每日任务', 2, 0], ['阿木 的短期里程碑', 2, 0]],
    );
    await page.context().close();
  });

  it('prints the saved records, not unsaved edits of the settings editor', async () => {
    const page = await openSettings({ storage: SAVED, init: stubPrint({ afterprint: true }) });
    await page.fill('#setTasks [data-tfield="name"]', '没保存的任务');
    await page.click('#printModuleBtn');
    assert.deepEqual((await sheet(page)).blocks[1].rows, [['暑假作业', '≥5页']]);
    await page.context().close();
  });

  const endings = [
    { name: 'after afterprint', afterprint: true },
    { name: 'when print() returns without afterprint (a cancelled WebKitGTK dialog)', afterprint: false },
  ];
  for (const ending of endings) {
    it(`marks the body while printing and clears the mark ${ending.name}`, async () => {
      const page = await openSettings({ storage: SAVED, init: stubPrint(ending) });
      await page.click('#printModuleBtn');
      const prints = await page.evaluate(() => window.__prints);
      assert.equal(prints.length, 1);
      assert.equal(prints[0].marked, true);
      assert.equal(await page.evaluate(() => document.body.classList.contains('printing-module')), false);
      // A later afterprint (or a second print) finds nothing left over.
      await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
      await page.click('#printModuleBtn');
      assert.equal(await page.evaluate(() => window.__prints.length), 2);
      assert.equal(await page.evaluate(() => document.body.className.includes('printing-module')), false);
      assert.equal(await page.isVisible('#printModuleArea'), false);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }

  // In the desktop host the host runs the print job and answers once it has
  // finished (true), was cancelled (false) or failed (an error). The sheet
  // stays up until that answer, whatever it is, and the view scrolls back to
  // where it was, also when hiding the rich footer shortened the page.
  const HOST_STUB = `
    window.__calls = [];
    window.qingchuanHost = Object.freeze({
      invoke: (method) => method !== 'print.run' ? Promise.resolve('1.1.1')
        : new Promise((resolve, reject) => { window.__calls.push(method); window.__job = { resolve, reject }; }),
    });`;
  const answers = [
    { name: 'printed', settle: 'window.__job.resolve(true)' },
    { name: 'cancelled', settle: 'window.__job.resolve(false)' },
    { name: 'failed', settle: 'window.__job.reject(new Error("printer on fire"))' },
  ];
  for (const answer of answers) {
    it(`in the desktop host keeps the sheet until the host's job has ended (${answer.name}), then scrolls back`, async () => {
      const page = await openSettings({ storage: SAVED, init: stubPrint({ afterprint: true }) + HOST_STUB });
      const bottom = await page.evaluate(() => {
        document.scrollingElement.scrollTop = document.scrollingElement.scrollHeight;
        return document.scrollingElement.scrollTop;
      });
      await page.evaluate(() => document.getElementById('printModuleBtn').click());
      assert.deepEqual(await page.evaluate(() => window.__calls), ['print.run']);
      assert.deepEqual(await page.evaluate(() => window.__prints), []);
      assert.equal(await page.evaluate(() => document.body.classList.contains('printing-module')), true);
      await page.evaluate(answer.settle);
      await page.waitForFunction(() => !document.body.classList.contains('printing-module'));
      assert.equal(await page.evaluate(() => document.scrollingElement.scrollTop), bottom);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }

  it('with nothing ticked says so and opens no print dialog', async () => {
    const page = await openSettings({ storage: SAVED, init: stubPrint({ afterprint: true }) });
    const dialogs = answerDialogs(page);
    for (const id of ['printSchedule', 'printTasks', 'printMilestones']) await page.uncheck('#' + id);
    await page.click('#printModuleBtn');
    assert.deepEqual(dialogs, ['请至少勾选一个要打印的模块']);
    assert.deepEqual(await page.evaluate(() => window.__prints), []);
    assert.equal(await page.innerHTML('#printModuleArea'), '');
    await page.context().close();
  });

  it('print media shows only the sheet while the body is marked, and the page as it is otherwise', async () => {
    const page = await openSettings({ storage: SAVED, init: stubPrint({ afterprint: true }) });
    await page.click('#printModuleBtn');
    await page.emulateMedia({ media: 'print' });
    const shown = () =>
      page.evaluate(() =>
        ['.app-header', '.app-nav', '.app-main', '#footer', '#footerHtml', '#printModuleArea'].map(
          (s) => getComputedStyle(document.querySelector(s)).display !== 'none',
        ),
      );
    const [header, nav, main, footer, , area] = await shown();
    assert.deepEqual([header, nav, main, footer, area], [true, true, true, true, false]);
    await page.evaluate(() => document.body.classList.add('printing-module'));
    assert.deepEqual(await shown(), [false, false, false, false, false, true]);
    await page.context().close();
  });
});
