// The reading tab in the browser: progress of the books, completion through the
// log and by hand, the log form, the list with delete, the CSV download and
// clearing the log. Storage is seeded before the page script runs; every case
// checks what the page shows and what was stored.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { startApp, readStorage, answerDialogs } from '../lib/app.mjs';

const PLANS_KEY = 'qingchuan_readingplans_v1';
const LOG_KEY = 'qingchuan_reading_v1';
const BOOK1 = { id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: 200, startDate: '2026-08-01' };
const BOOK2 = { id: 'book2', name: '西游记少儿版', mode: 'chapters', daily: 2, total: 40, startDate: '2026-08-01' };
const entry = (bookId, date, amount) => ({ bookId, date, amount });

describe('reading tab', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  // A named profile keeps the welcome guide closed; the reading tab renders
  // when it is opened.
  async function openReading({ plans = [BOOK1, BOOK2], log = [], time, extra = {} } = {}) {
    const storage = { qingchuan_profile_v1: { name: '小雨' }, [PLANS_KEY]: plans, [LOG_KEY]: log, ...extra };
    const page = await app.open({ storage, ...(time ? { time } : {}) });
    await page.click('.nav-btn[data-tab="read"]');
    return page;
  }

  const nowItems = (page) => page.locator('#readingNow .rn-item');
  const doneCards = (page) => page.locator('#readingDone .done-card');
  const logRows = (page) => page.locator('#readLogList .read-log-item');

  async function record(page, { book, amount, date }) {
    if (date !== undefined) await page.fill('#readDate', date);
    if (book !== undefined) await page.selectOption('#readBook', book);
    await page.fill('#readAmount', String(amount));
    await page.click('#readForm button[type="submit"]');
  }

  async function finish(page) {
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }

  describe('progress', () => {
    it('shows 15+15+15 of 200 pages as 45 / 200 页（23%） with bar, targets and the empty finished list', async () => {
      const page = await openReading({
        log: [entry('book1', '2026-08-01', 15), entry('book1', '2026-08-02', 15), entry('book1', '2026-08-03', 15)],
      });
      const item = nowItems(page).first();
      assert.equal(await nowItems(page).count(), 2);
      assert.equal(await item.locator('.rn-head').textContent(), '📖 父与子45 / 200 页（23%）');
      assert.equal(await item.locator('.progress-fill').evaluate((el) => el.style.width), '23%');
      assert.equal(await item.locator('.rn-sub span').textContent(), '每日目标 15页 · 总目标 200页');
      assert.equal(await item.locator('.rn-done-btn').getAttribute('data-markdone'), 'book1');
      assert.equal(await nowItems(page).nth(1).locator('.rn-head').textContent(), '📖 西游记少儿版0 / 40 章回（0%）');
      assert.equal(await page.textContent('#readingDone'), '让读完的书越来越多吧，加油！📖');
      assert.equal(await page.textContent('#doneCountTag'), '0 本');
      await finish(page);
    });

    it('199 of 200 is 100% in progress; the 200th page finishes the book with the latest log date', async () => {
      const page = await openReading({ plans: [BOOK1], log: [entry('book1', '2026-08-02', 100), entry('book1', '2026-08-03', 99)] });
      assert.equal(await nowItems(page).locator('.rn-figures').textContent(), '199 / 200 页（100%）');
      // The finishing entry is dated before the latest one: the latest log date wins.
      await record(page, { book: 'book1', amount: 1, date: '2026-08-01' });
      assert.equal(await nowItems(page).count(), 0);
      assert.equal(await page.textContent('#readingNow'), '还没有在读书，去设置页添加阅读计划吧～ 📚');
      const card = doneCards(page).first();
      assert.equal(await card.locator('.done-name').textContent(), '🎉 父与子');
      assert.deepEqual(await card.locator('.done-line').allTextContents(), ['起：2026-08-01', '止：2026-08-03', '耗时：3 天']);
      assert.equal(await page.textContent('#doneCountTag'), '1 本');
      const stored = await readStorage(page);
      assert.equal(stored[PLANS_KEY][0].total, -200);
      assert.equal(stored[PLANS_KEY][0].finishDate, '2026-08-03');
      assert.equal(stored[LOG_KEY].length, 3);
      await finish(page);
    });

    it('counts days from start to finish, the start falling back to the earliest log date; unknown modes count in 页', async () => {
      const plans = [
        { ...BOOK1, id: 'a', name: '同一天', finishDate: '2026-08-01' },
        { ...BOOK1, id: 'b', name: '十天', finishDate: '2026-08-10' },
        { ...BOOK1, id: 'c', name: '无起始', startDate: '', finishDate: '2026-08-09' },
        { id: 'd', name: '怪单位', mode: 'words', daily: 0, total: 0, startDate: '' },
      ];
      const log = [entry('c', '2026-08-07', 3), entry('c', '2026-08-03', 3), entry('d', '2026-08-03', 7)];
      const page = await openReading({ plans, log });
      const lines = async (i) => doneCards(page).nth(i).locator('.done-line').allTextContents();
      assert.deepEqual(await lines(0), ['起：2026-08-01', '止：2026-08-01', '耗时：1 天']);
      assert.deepEqual(await lines(1), ['起：2026-08-01', '止：2026-08-10', '耗时：10 天']);
      assert.deepEqual(await lines(2), ['起：2026-08-03', '止：2026-08-09', '耗时：7 天']);
      assert.equal(await nowItems(page).locator('.rn-figures').textContent(), '7 / 0 页（0%）');
      assert.equal(await nowItems(page).locator('.rn-sub span').textContent(), '每日目标 -页 · 总目标 -页');
      assert.equal(await logRows(page).last().locator('.rl-amt').textContent(), '+7页');
      await finish(page);
    });

    it('escapes record text and survives damaged plans and entries', async () => {
      const plans = [null, 7, ['x'], { id: 'x', name: '<img src=x onerror=alert(1)>', total: 'abc' }, { id: 'y', name: { a: 1 } }];
      const log = [entry('x', '2026-08-02', '3'), entry('x', null, null)];
      const page = await openReading({ plans, log });
      assert.equal(await nowItems(page).count(), 2);
      assert.equal(await nowItems(page).first().locator('.rn-name').textContent(), '📖 <img src=x onerror=alert(1)>');
      assert.equal(await page.locator('#tab-read img').count(), 0);
      assert.equal(await nowItems(page).first().locator('.rn-figures').textContent(), '3 / 0 页（0%）');
      assert.equal(await nowItems(page).nth(1).locator('.rn-name').textContent(), '📖 ');
      assert.deepEqual(await logRows(page).locator('.rl-date').allTextContents(), ['08-02', '']);
      await finish(page);
    });
  });

  describe('marking books done', () => {
    it('✅ 标读完 sets today as finish and keeps the total; ↩ 撤标 below the total returns the book', async () => {
      const page = await openReading({ log: [entry('book1', '2026-08-02', 20)] });
      await page.click('[data-markdone="book1"]');
      assert.equal(await doneCards(page).count(), 1);
      assert.deepEqual(await doneCards(page).locator('.done-line').allTextContents(), ['起：2026-08-01', '止：2026-08-05', '耗时：5 天']);
      let plan = (await readStorage(page))[PLANS_KEY][0];
      assert.deepEqual([plan.total, plan.finishDate], [200, '2026-08-05']);

      await page.click('[data-unmark="book1"]');
      assert.equal(await doneCards(page).count(), 0);
      assert.deepEqual(await nowItems(page).locator('.rn-name').allTextContents(), ['📖 父与子', '📖 西游记少儿版']);
      plan = (await readStorage(page))[PLANS_KEY][0];
      assert.deepEqual([plan.total, plan.finishDate], [200, '']);
      await finish(page);
    });

    it('↩ 撤标 on a book whose log reached its total leaves it finished with the latest log date', async () => {
      const plans = [{ ...BOOK1, total: 200, finishDate: '2026-08-04' }];
      const page = await openReading({ plans, log: [entry('book1', '2026-08-02', 150), entry('book1', '2026-08-03', 60)] });
      await page.click('[data-unmark="book1"]');
      assert.equal(await nowItems(page).count(), 0);
      assert.deepEqual(await doneCards(page).locator('.done-line').allTextContents(), ['起：2026-08-01', '止：2026-08-03', '耗时：3 天']);
      const plan = (await readStorage(page))[PLANS_KEY][0];
      assert.deepEqual([plan.total, plan.finishDate], [-200, '2026-08-03']);
      await finish(page);
    });

    it('a book finished by hand keeps its positive total when the log reaches it', async () => {
      const plans = [{ ...BOOK1, finishDate: '2026-08-03' }];
      const page = await openReading({ plans, log: [entry('book1', '2026-08-04', 250)] });
      assert.deepEqual(await doneCards(page).locator('.done-line').allTextContents(), ['起：2026-08-01', '止：2026-08-03', '耗时：3 天']);
      assert.deepEqual((await readStorage(page))[PLANS_KEY][0], plans[0]);
      await finish(page);
    });
  });

  describe('reading log', () => {
    it('records entries without merging, lists them newest first and resets the form', async () => {
      const page = await openReading({ log: [entry('book1', '2026-08-03', 15)] });
      await page.selectOption('#readBook', 'book1');
      assert.equal(await page.textContent('#readHint'), '计量单位：页 · 每日目标 15页 · 总目标 200页');
      assert.equal(await page.inputValue('#readDate'), '2026-08-05');
      await record(page, { amount: 15, date: '2026-08-03' });
      await record(page, { book: 'book2', amount: 2 });
      assert.deepEqual(await logRows(page).allTextContents(), ['08-05西游记少儿版+2章回✕', '08-03父与子+15页✕', '08-03父与子+15页✕']);
      assert.equal(await nowItems(page).first().locator('.rn-figures').textContent(), '30 / 200 页（15%）');
      assert.equal(await page.inputValue('#readAmount'), '');
      assert.equal(await page.inputValue('#readDate'), '2026-08-05');
      assert.equal(await page.inputValue('#readBook'), 'book2');
      assert.deepEqual((await readStorage(page))[LOG_KEY], [
        entry('book1', '2026-08-03', 15),
        entry('book1', '2026-08-03', 15),
        entry('book2', '2026-08-05', 2),
      ]);
      await finish(page);
    });

    it('checks the book first, then the amount; the form refuses 0 and fractions itself', async () => {
      const page = await openReading();
      const messages = answerDialogs(page);
      await record(page, { amount: 5 });
      await record(page, { book: 'book1', amount: '' });
      assert.deepEqual(messages, ['请先在设置页添加阅读计划，并选择书名', '请填写今天的进度']);
      for (const amount of ['0', '1.5', '-3']) {
        await record(page, { amount });
        assert.equal(await page.locator('#readAmount').evaluate((el) => el.validity.valid), false, amount);
      }
      await page.fill('#readAmount', '5');
      await page.fill('#readDate', '');
      await page.click('#readForm button[type="submit"]');
      assert.equal(messages.length, 2, 'the form validation shows no message box');
      assert.deepEqual((await readStorage(page))[LOG_KEY], []);
      await finish(page);
    });

    it('the finishing entry drops the book from the selector; the hint keeps its text', async () => {
      const page = await openReading({ log: [entry('book2', '2026-08-02', 39)] });
      await page.selectOption('#readBook', 'book2');
      await record(page, { amount: 1 });
      assert.deepEqual(await page.locator('#readBook option').allTextContents(), ['选择书名', '父与子']);
      assert.equal(await page.inputValue('#readBook'), '');
      assert.equal(await page.textContent('#readHint'), '计量单位：章回 · 每日目标 2章回 · 总目标 40章回');
      await finish(page);
    });

    it('✕ on the second of two identical rows removes the later-added entry', async () => {
      const log = [entry('book1', '2026-08-02', 15), entry('book2', '2026-08-01', 2), entry('book1', '2026-08-02', 15)];
      const page = await openReading({ log });
      await logRows(page).nth(1).locator('.del').click();
      assert.deepEqual((await readStorage(page))[LOG_KEY], [entry('book1', '2026-08-02', 15), entry('book2', '2026-08-01', 2)]);
      assert.deepEqual(await logRows(page).locator('.del').evaluateAll((els) => els.map((b) => b.dataset.logidx)), ['0', '1']);
      await finish(page);
    });

    it('a long log draws the rows in view; scrolled to the end, ✕ deletes the oldest entry and keeps the place', async () => {
      // 300 entries, one a day backwards from 2026-08-04, each amount its position.
      const log = Array.from({ length: 300 }, (_, i) => {
        const d = new Date(Date.UTC(2026, 7, 4 - i));
        return entry('book1', d.toISOString().slice(0, 10), i + 1);
      });
      const page = await openReading({ log });
      assert.ok((await logRows(page).count()) < 60, 'only the rows near the view are built');
      assert.equal(await logRows(page).first().textContent(), '08-04父与子+1页✕');
      await page.locator('#readLogList').evaluate((el) => {
        el.scrollTop = el.scrollHeight;
      });
      const last = page.locator('#readLogList .del[data-logidx="299"]');
      await last.waitFor();
      assert.equal(await page.locator('#readLogList .read-log-item:has([data-logidx="299"])').textContent(), '10-09父与子+300页✕');
      await last.click();
      const stored = (await readStorage(page))[LOG_KEY];
      assert.equal(stored.length, 299);
      assert.deepEqual(stored.at(-1), log[298]);
      assert.ok((await page.locator('#readLogList').evaluate((el) => el.scrollTop)) > 10000, 'still scrolled down');
      assert.equal(await page.locator('#readLogList .read-log-item:has([data-logidx="298"])').textContent(), '10-10父与子+299页✕');
      await finish(page);
    });

    it('shows an entry of a deleted plan as 未知书(id) without unit, and finished books by name', async () => {
      const plans = [{ ...BOOK1, total: -200, finishDate: '2026-08-04' }];
      const page = await openReading({ plans, log: [entry('book9', '2026-08-04', 3), entry('book1', '2026-08-03', 15)] });
      assert.deepEqual(await logRows(page).allTextContents(), ['08-04未知书(book9)+3✕', '08-03父与子+15页✕']);
      await finish(page);
    });

    it('clearing asks first, keeps the plans and leaves log-finished books finished', async () => {
      const plans = [{ ...BOOK1, total: -200, finishDate: '2026-08-04' }, BOOK2];
      const log = [entry('book1', '2026-08-04', 200), entry('book2', '2026-08-04', 5)];
      const page = await openReading({ plans, log });
      const refused = answerDialogs(page, { accept: false });
      await page.click('#clearReadLog');
      assert.equal((await readStorage(page))[LOG_KEY].length, 2);
      page.removeAllListeners('dialog');
      const messages = answerDialogs(page);
      await page.click('#clearReadLog');
      assert.deepEqual(refused, ['确定清空全部阅读进度记录？\n（阅读计划不变，仅清空每日记录）']);
      assert.deepEqual(messages, ['确定清空全部阅读进度记录？\n（阅读计划不变，仅清空每日记录）']);
      const stored = await readStorage(page);
      assert.deepEqual(stored[LOG_KEY], []);
      assert.deepEqual(stored[PLANS_KEY], plans);
      assert.equal(await page.textContent('#readLogList'), '还没有记录');
      assert.equal(await doneCards(page).locator('.done-name').textContent(), '🎉 父与子');
      assert.equal(await nowItems(page).locator('.rn-figures').textContent(), '0 / 40 章回（0%）');
      await page.click('#clearReadLog');
      await page.click('#exportReadLog');
      assert.deepEqual(messages.slice(1), ['没有记录可清空', '没有记录可导出']);
      await finish(page);
    });
  });

  describe('with the settings editor', () => {
    it('a finish mark set after the draft was made survives 保存设置', async () => {
      const page = await openReading();
      await page.click('.nav-btn[data-tab="settings"]');
      await page.click('.nav-btn[data-tab="read"]');
      await page.click('[data-markdone="book1"]');
      await page.click('.nav-btn[data-tab="settings"]');
      await page.click('#saveSettings');
      const plan = (await readStorage(page))[PLANS_KEY][0];
      assert.deepEqual([plan.total, plan.finishDate], [200, '2026-08-05']);
      await finish(page);
    });

    it('a renamed book shows its new name in the selector, still chosen', async () => {
      const page = await openReading();
      await page.selectOption('#readBook', 'book1');
      await page.click('.nav-btn[data-tab="settings"]');
      await page.fill('.rp-name[data-idx="0"]', '父与子（彩图版）');
      await page.click('#saveSettings');
      await page.click('.nav-btn[data-tab="read"]');
      assert.deepEqual(await page.locator('#readBook option').allTextContents(), ['选择书名', '父与子（彩图版）', '西游记少儿版']);
      assert.equal(await page.inputValue('#readBook'), 'book1');
      await finish(page);
    });
  });

  describe('CSV export', () => {
    async function download(page) {
      const [file] = await Promise.all([page.waitForEvent('download'), page.click('#exportReadLog')]);
      return { name: file.suggestedFilename(), bytes: await readFile(await file.path()) };
    }

    it('downloads the one-entry example byte for byte, named by the UTC date', async () => {
      const page = await openReading({ log: [entry('book1', '2026-08-01', 15)] });
      const messages = answerDialogs(page);
      const { name, bytes } = await download(page);
      assert.equal(name, '阅读记录_20260805.csv');
      const text = '"日期","书名","计量","当日进度"\n"2026-08-01","父与子","页","15"';
      assert.deepEqual(bytes, Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(text, 'utf8')]));
      assert.deepEqual(messages, []);
      await finish(page);
    });

    it('at 07:00 in UTC+8 names the file by the previous UTC day and doubles quotes in names', async () => {
      const plans = [{ ...BOOK1, name: '他说"好"' }];
      const page = await openReading({ plans, log: [entry('book1', '2026-08-05', 4)], time: '2026-08-05T07:00:00' });
      const { name, bytes } = await download(page);
      assert.equal(name, '阅读记录_20260804.csv');
      assert.equal(bytes.toString('utf8'), '\uFEFF"日期","书名","计量","当日进度"\n"2026-08-05","他说""好""","页","4"');
      await finish(page);
    });
  });
});
