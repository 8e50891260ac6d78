// The check tab's holiday overview ("假期回顾"): the calendar of check-ins
// (this month, the one before, a tapped day, the keys), the holiday's figures
// and reading charts of a seeded holiday, their redraw after a tick and at
// midnight, and the weekly report on paper: the sheet the print flow composes,
// printed to a PDF by Chromium and read back with pdftotext.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { holdFrameNotices, partsLaidOut, sendFrameNotices, startApp, zonedTime } from '../lib/app.mjs';

// A holiday from Monday 2026-07-27 to today, Wednesday 2026-08-05 10:00. 弹钢琴
// was added in the settings editor on Monday 2026-08-03 at 09:00.
const PIANO = 't' + zonedTime('2026-08-03T09:00:00').getTime();
const TASKS = [
  { id: 'hw', name: '暑假作业', target: '≥5页', emoji: '📝' },
  { id: 'math', name: '口算', target: '1页', emoji: '🔢' },
  { id: 'write', name: '练字', target: '1页', emoji: '🖊️' },
  { id: PIANO, name: '弹钢琴', target: '20分钟', emoji: '' },
];
const ticks = (...ids) => Object.fromEntries(ids.map((id) => [id, true]));
const STORAGE = {
  qingchuan_profile_v1: { name: '小雨', startDate: '2026-07-27' },
  qingchuan_tasks_v1: TASKS,
  qingchuan_taskcheck_v1: {
    '2026-07-20': ticks('hw'),
    '2026-07-27': ticks('hw', 'math', 'write'),
    '2026-07-28': ticks('hw', 'math'),
    '2026-07-29': ticks('hw'),
    '2026-07-31': { hw: false },
    '2026-08-01': ticks('hw', 'math', 'write'),
    '2026-08-02': ticks('hw', 'math', 'write'),
    '2026-08-03': ticks('hw', 'math', 'write', PIANO),
    '2026-08-04': { hw: true, [PIANO]: false, gone: true },
    '2026-08-05': ticks('math'),
  },
  qingchuan_reading_v1: [
    { bookId: 'book2', date: '2026-07-20', amount: 2 },
    { bookId: 'book1', date: '2026-07-28', amount: 15 },
    { bookId: 'book1', date: '2026-08-01', amount: 20 },
    { bookId: 'old', date: '2026-08-02', amount: 9 },
    { bookId: 'book1', date: '2026-08-04', amount: 12 },
    { bookId: 'book2', date: '2026-08-05', amount: 3 },
  ],
  qingchuan_shortterm_v1: [
    { date: '2026-07-31', name: '读完父与子前半本' },
    { date: '2026-08-04', name: '口算满分' },
    { date: '2026-08-15', name: '暑假作业完成50%' },
  ],
  qingchuan_milestone_v1: { '2026-07-31||读完父与子前半本': true },
};

/** Every cell of the shown month: { day, label, classes, count, pressed, today, flag } (the count and
 *  the flag lie beside the button, in its table cell). */
function cells(page) {
  return page.locator('#ovCalendar [data-day]').evaluateAll((buttons) =>
    buttons.map((b) => ({
      day: b.dataset.day,
      label: b.getAttribute('aria-label'),
      classes: [...b.classList].filter((c) => c !== 'ov-cell').join(' '),
      count: b.parentElement.querySelector('.ov-count').textContent,
      pressed: b.getAttribute('aria-pressed'),
      today: b.getAttribute('aria-current') === 'date',
      flag: b.parentElement.querySelector('.ov-flag') !== null,
    })),
  );
}

const byDay = (list) => Object.fromEntries(list.map((cell) => [cell.day, cell]));

describe('holiday overview', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  // The overview lies below the view when the tab opens, and may wait a frame
  // to be laid out: until then nothing in it can take the focus.
  async function openCheck(options = {}) {
    const page = await app.open({ storage: STORAGE, time: '2026-08-05T10:00:00', ...options });
    await page.click('.nav-btn[data-tab="check"]');
    await partsLaidOut(page);
    return page;
  }

  describe('calendar', () => {
    it('this month: a cell per day with its share, band and label; today ringed, days to come faded', async () => {
      const page = await openCheck();
      assert.equal(await page.textContent('#ovMonth'), '2026年8月');
      assert.equal(await page.isVisible('#ovThisMonth'), false);
      const month = await cells(page);
      assert.equal(month.length, 31);
      // August 2026 begins on a Saturday, the sixth column.
      assert.equal(await page.locator('#ovCalendar tr').first().locator('td').nth(5).locator('[data-day="2026-08-01"]').count(), 1);
      const days = byDay(month);
      assert.deepEqual(days['2026-08-01'], { day: '2026-08-01', label: '8月1日 完成 3/3', classes: 'is-checked band-high', count: '3/3', pressed: 'false', today: false, flag: false });
      assert.equal(days['2026-08-03'].label, '8月3日 完成 4/4');
      // The deleted task's entry counts for nothing; 弹钢琴's false does count.
      assert.deepEqual(
        [days['2026-08-04'].label, days['2026-08-04'].classes, days['2026-08-04'].flag],
        ['8月4日 完成 1/4，1 个里程碑', 'is-checked band-low', true],
      );
      assert.deepEqual(
        [days['2026-08-05'].label, days['2026-08-05'].classes, days['2026-08-05'].today],
        ['8月5日（今天） 完成 1/4', 'is-checked band-low today', true],
      );
      assert.deepEqual([days['2026-08-15'].label, days['2026-08-15'].classes, days['2026-08-15'].count], ['8月15日 还没到，1 个里程碑', 'is-future', '']);
      assert.equal(month.filter((cell) => cell.today).length, 1);
      // One cell is reached with Tab: today's.
      assert.deepEqual(await page.locator('#ovCalendar [tabindex="0"]').evaluateAll((els) => els.map((e) => e.dataset.day)), ['2026-08-05']);
      assert.equal(await page.locator('#ovCalendar [data-day="2026-08-20"]').evaluate((el) => getComputedStyle(el).opacity), '0.4');
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });

    it('the month before: days before the start plain, the mid band, a day without ticks, a day of false entries; and back', async () => {
      const page = await openCheck();
      await page.click('[data-month-step="-1"]');
      assert.equal(await page.textContent('#ovMonth'), '2026年7月');
      const days = byDay(await cells(page));
      assert.equal(Object.keys(days).length, 31);
      const seen = (key) => [days[key].label, days[key].classes, days[key].count];
      assert.deepEqual(seen('2026-07-20'), ['7月20日 假期还没开始', 'is-before', '']);
      assert.deepEqual(seen('2026-07-27'), ['7月27日 完成 3/3', 'is-checked band-high', '3/3']);
      assert.deepEqual(seen('2026-07-28'), ['7月28日 完成 2/3', 'is-checked band-mid', '2/3']);
      assert.deepEqual(seen('2026-07-29'), ['7月29日 完成 1/3', 'is-checked band-low', '1/3']);
      assert.deepEqual(seen('2026-07-30'), ['7月30日 未打卡', 'is-none', '']);
      assert.deepEqual(seen('2026-07-31'), ['7月31日 完成 0/3，1 个里程碑', 'is-checked band-low', '0/3']);
      assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('[data-day="2026-07-20"]')).backgroundColor), 'rgba(0, 0, 0, 0)');
      await page.click('#ovThisMonth');
      assert.equal(await page.textContent('#ovMonth'), '2026年8月');
      assert.equal(await page.evaluate(() => document.activeElement.dataset.day), '2026-08-05');
      assert.equal(await page.isVisible('#ovThisMonth'), false);
      await page.context().close();
    });

    it('a tap on a day shows its tasks with their ticks and its milestones', async () => {
      const page = await openCheck();
      assert.equal(await page.textContent('#ovDay'), '点日历上的日期，看看当天的打卡和里程碑');
      await page.click('[data-day="2026-08-04"]');
      assert.equal(await page.getAttribute('[data-day="2026-08-04"]', 'aria-pressed'), 'true');
      assert.equal(await page.textContent('#ovDay .ov-day-title'), '8月4日 周二完成 1/4（25%）');
      assert.deepEqual(await page.locator('#ovDay .ov-ticks li').allTextContents(), [
        '✅ 暑假作业，已完成',
        '⬜ 口算，未完成',
        '⬜ 练字，未完成',
        '⬜ 弹钢琴，未完成',
      ]);
      assert.deepEqual(await page.locator('#ovDay .ov-day-milestones li').allTextContents(), ['🏆 口算满分已逾期']);
      // Before 弹钢琴 was added it is not among the day's tasks.
      await page.click('[data-day="2026-08-02"]');
      assert.deepEqual(await page.locator('#ovDay .ov-ticks li').allTextContents(), ['✅ 暑假作业，已完成', '✅ 口算，已完成', '✅ 练字，已完成']);
      await page.click('[data-month-step="-1"]');
      await page.click('[data-day="2026-07-31"]');
      assert.deepEqual(await page.locator('#ovDay .ov-day-milestones li').allTextContents(), ['🏆 读完父与子前半本已达成']);
      await page.click('[data-day="2026-07-21"]');
      assert.equal(await page.textContent('#ovDay'), '7月21日 周二假期还没开始');
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });

    it('arrow keys move between days and on into the next or previous month; Enter taps', async () => {
      const page = await openCheck();
      await page.focus('[data-day="2026-08-05"]');
      const focused = () => page.evaluate(() => document.activeElement.dataset.day);
      await page.keyboard.press('ArrowRight');
      assert.equal(await focused(), '2026-08-06');
      await page.keyboard.press('ArrowUp');
      assert.equal(await focused(), '2026-07-30');
      assert.equal(await page.textContent('#ovMonth'), '2026年7月');
      await page.keyboard.press('Enter');
      assert.equal(await page.textContent('#ovDay .ov-day-title'), '7月30日 周四这天没有打卡');
      assert.equal(await focused(), '2026-07-30');
      await page.context().close();
    });

    it('a tick redraws today\'s cell and the figures; midnight moves the ring', async () => {
      const page = await openCheck();
      await page.click('#taskList input[data-task="math"]');
      assert.equal(await page.getAttribute('[data-day="2026-08-05"]', 'aria-label'), '8月5日（今天） 完成 0/4');
      assert.equal(await page.textContent('.ov-tile >> nth=0'), '本周至今42%5/12 项');
      await page.clock.fastForward('14:00:00');
      await page.waitForFunction(() => document.querySelector('[aria-current="date"]')?.dataset.day === '2026-08-06');
      assert.equal(await page.getAttribute('[data-day="2026-08-06"]', 'aria-label'), '8月6日（今天） 未打卡');
      await page.context().close();
    });
  });

  it('the figures of the holiday: this week so far, check-in days, streaks, each task, milestones', async () => {
    const page = await openCheck();
    assert.equal(await page.textContent('#overviewIntro'), '从 2026-07-27 开始，今天是假期第 10 天');
    assert.deepEqual(await page.locator('.ov-tile').allTextContents(), [
      '本周至今50%6/12 项',
      '打卡天数9 天共 10 天',
      '当前连续6 天🔥 连续打卡',
      '最长连续6 天🏅 最好成绩',
    ]);
    // The week card keeps its own figure, counted over the whole week and today's task list.
    assert.equal(await page.textContent('#weekStat'), '本周完成 6/28 项 · 3 天有打卡');
    const rows = page.locator('.ov-figures-card .ov-bar-row');
    assert.deepEqual(await rows.locator('.ov-bar-name').allTextContents(), ['📝 暑假作业', '🔢 口算', '🖊️ 练字', '✅ 弹钢琴8月3日起']);
    assert.deepEqual(await rows.locator('.ov-bar-num').allTextContents(), ['7/10 天 · 70%', '6/10 天 · 60%', '4/10 天 · 40%', '1/3 天 · 33%']);
    assert.deepEqual(
      await rows.locator('svg .chart-fill').evaluateAll((els) => els.map((e) => [e.getAttribute('width'), e.getAttribute('class')])),
      [['70', 'chart-fill band-mid'], ['60', 'chart-fill band-mid'], ['40', 'chart-fill band-low'], ['33', 'chart-fill band-low']],
    );
    assert.deepEqual(await page.locator('.ov-split-keys li').allTextContents(), ['已达成 1', '已逾期 1', '未到期 1']);
    assert.equal(await page.locator('.ov-split svg .chart-fill').count(), 3);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('reading: each day of four weeks per unit, each book since the start', async () => {
    const page = await openCheck();
    assert.deepEqual(await page.locator('.ov-columns figcaption').allTextContents(), ['页 · 读了 3 天，共 47页', '章回 · 读了 2 天，共 5章回']);
    const pages = page.locator('.ov-columns svg').first();
    assert.equal(await pages.getAttribute('aria-label'), '最近四周每天阅读（页）：读了 3 天，共 47页，最多一天 20页');
    assert.equal(await pages.locator('rect').count(), 28);
    assert.equal(await pages.locator('rect >> nth=23 >> title').textContent(), '8月1日 20页');
    assert.equal(await pages.locator('rect >> nth=23').getAttribute('height'), '60');
    assert.deepEqual(await page.locator('.ov-reading-card .ov-bar-row').allTextContents(), [
      '父与子47页 · 目标 200页 · 24%',
      '西游记少儿版3章回 · 目标 40章回 · 8%',
    ]);
    await page.context().close();
  });

  it('a holiday that starts later says how long is left and shows no figures yet', async () => {
    const page = await openCheck({ storage: { ...STORAGE, qingchuan_profile_v1: { name: '小雨', startDate: '2026-08-10' } } });
    assert.equal(await page.textContent('#overviewIntro'), '假期从 2026-08-10 开始，还有 5 天');
    assert.equal(await page.textContent('.ov-tile >> nth=1'), '打卡天数0 天共 0 天');
    assert.deepEqual(await page.locator('.ov-figures-card .ov-bar-num').allTextContents(), ['0/0 天 · 0%', '0/0 天 · 0%', '0/0 天 · 0%', '0/0 天 · 0%']);
    assert.equal(await page.getAttribute('[data-day="2026-08-05"]', 'aria-label'), '8月5日（今天） 假期还没开始');
    assert.equal(await page.textContent('.ov-reading-card .ov-empty'), '假期里还没有阅读记录');
    await page.context().close();
  });

  // Below the view when its tab opens, the overview is laid out just after the
  // frame that shows the tab, at the height it had, or at the height it had
  // when the tab was laid out unseen while the page was idle; within the view,
  // or after the window's width changed (which may move it), at once. The
  // frame checks where it is: brought into the view by cards above it that
  // shrank, it is laid out in that frame.
  const OPENINGS = [
    ['opened again in a window 720 px tall', { height: 720, again: true }, { opened: true, frame: true }],
    ['opened again in a window 2400 px tall', { height: 2400, again: true }, { opened: false, frame: false }],
    ['opened again in a window made narrower', { height: 720, again: true, widthAfter: 800 }, { opened: false, frame: false }],
    ['opened the first time after the page was idle', { height: 720, again: false }, { opened: true, frame: true }],
    ['opened again after the cards above it shrank', { height: 720, again: true, shrinkAbove: true }, { opened: true, frame: false }],
  ];
  for (const [name, { height, again, widthAfter = 1024, shrinkAbove = false }, waits] of OPENINGS) {
    it(`${name}, the overview ${waits.frame ? 'waits a frame, as tall as it will be' : 'is laid out in the frame that shows the tab'}`, async () => {
      const page = await app.open({ storage: STORAGE, time: '2026-08-05T10:00:00', viewport: { width: 1024, height } });
      await page.clock.pauseAt(zonedTime('2026-08-05T10:00:30'));
      await page.evaluate(() => {
        window.measureOverview = () => {
          const overview = document.querySelector('.overview');
          return { waiting: overview.classList.contains('drawn-later'), height: overview.getBoundingClientRect().height, page: document.documentElement.scrollHeight };
        };
      });
      let shown;
      if (again) {
        await page.click('.nav-btn[data-tab="check"]');
        await page.clock.runFor(50);
        if (widthAfter !== 1024) {
          await page.setViewportSize({ width: widthAfter, height });
          await page.clock.runFor(50);
        }
        shown = await page.evaluate(() => window.measureOverview());
        await page.click('.nav-btn[data-tab="timer"]');
      }
      if (shrinkAbove) {
        // The page's content policy allows no added style element.
        await page.evaluate(() => document.styleSheets[0].insertRule('.check-grid { display: none !important; }', 0));
      }
      // The browser's notice that the frame was drawn, which lays out what
      // waits, is held until the test has looked at the frame.
      await holdFrameNotices(page);
      // Opened and measured in one task, then in the frame that shows the tab,
      // after the page's own work for that frame.
      const opened = await page.evaluate(() => {
        document.querySelector('.nav-btn[data-tab="check"]').click();
        requestAnimationFrame(() => { window.atFrame = window.measureOverview(); });
        return window.measureOverview();
      });
      await page.clock.runFor(50);
      await sendFrameNotices(page);
      const laidOut = await page.evaluate(() => window.measureOverview());
      assert.deepEqual(opened, { ...laidOut, waiting: waits.opened });
      assert.equal(await page.evaluate(() => window.atFrame.waiting), waits.frame);
      if (shown && !shrinkAbove) assert.deepEqual(laidOut, shown);
      assert.equal(await page.textContent('#overviewTitle'), '假期回顾');
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }

  describe('weekly report', () => {
    // window.print records the sheet and leaves the body marked as printing
    // is over only after it returns, so the test prints the page while marked.
    const STUB_PRINT = `window.__prints = 0; window.print = () => { window.__prints++; };`;

    /** Prints the page as Chromium would on A4 while the sheet is up; returns the PDF's pages' text. */
    async function printedPages(page) {
      await page.evaluate(() => document.body.classList.add('printing-module'));
      const dir = mkdtempSync(join(tmpdir(), 'qc-report-'));
      try {
        const file = join(dir, 'sheet.pdf');
        writeFileSync(file, await page.pdf({ format: 'A4', printBackground: true }));
        const info = spawnSync('pdfinfo', [file], { encoding: 'utf8' }).stdout;
        assert.match(info, /Page size:.*\(A4\)/);
        const count = Number(/Pages:\s+(\d+)/.exec(info)[1]);
        return Array.from({ length: count }, (_, i) =>
          spawnSync('pdftotext', ['-layout', '-f', String(i + 1), '-l', String(i + 1), file, '-'], { encoding: 'utf8' }).stdout.normalize('NFKC'),
        );
      } finally {
        rmSync(dir, { recursive: true, force: true });
      }
    }

    const lines = (text) => text.split('\n').map((line) => line.trim().replace(/\s+/g, ' ')).filter(Boolean);

    it('the check tab\'s button prints the report alone: the week\'s days and rates, each task, reading, milestones, streaks', async () => {
      const page = await openCheck({ init: STUB_PRINT });
      await page.click('#printReportBtn');
      assert.equal(await page.evaluate(() => window.__prints), 1);
      assert.equal(await page.locator('#printModuleArea .pm-block').count(), 0);
      const [sheet, ...more] = await printedPages(page);
      assert.deepEqual(more, [], 'one page');
      const text = lines(sheet);
      const expected = [
        '晴川历',
        '小雨 的本周报告',
        '2026-08-03 至 2026-08-09',
        '本周至今完成 6/12 项(50%) · 本周打卡 3 天',
        '连续打卡 6 天 · 最长连续 6 天',
        '每日打卡',
        '暑假作业 ✓ ✓ ○ — — — — 2/3',
        '口算 ✓ ○ ✓ — — — — 2/3',
        '练字 ✓ ○ ○ — — — — 1/3',
        '弹钢琴 ✓ ○ ○ — — — — 1/3',
        '完成 4/4 1/4 1/4 — — — — 6/12',
        '完成率 100% 25% 25% — — — — 50%',
        '本周阅读',
        '父与子 12页 1 天',
        '西游记少儿版 3章回 1 天',
        '本周里程碑',
        '2026-08-04 口算满分 已逾期',
      ];
      // Each expected line appears, in this order. pdftotext sets the words
      // of a line apart as it measures them, so spaces are not compared.
      const bare = (line) => line.replace(/\s+/g, '');
      let at = 0;
      for (const want of expected) {
        const found = text.findIndex((line, i) => i >= at && bare(line).includes(bare(want)));
        assert.ok(found >= 0, `"${want}" missing after line ${at} in:\n${text.join('\n')}`);
        at = found + 1;
      }
      assert.ok(text.some((line) => bare(line) === '任务一8.3二8.4三8.5四8.6五8.7六8.8日8.9合计'), text.join('\n'));
      for (const screenOnly of ['假期回顾', '打卡日历', '每日任务打卡']) assert.ok(!sheet.includes(screenOnly), screenOnly);
      await page.context().close();
    });

    it('in the print card: a fourth tick box, unticked at load; ticked, the report follows the other sheets on a page of its own', async () => {
      const page = await app.open({ storage: STORAGE, time: '2026-08-05T10:00:00', init: STUB_PRINT });
      await page.click('.nav-btn[data-tab="settings"]');
      assert.equal(await page.isChecked('#printReport'), false);
      assert.equal(await page.textContent('label.print-opt:has(#printReport)'), ' 本周报告');
      await page.check('#printReport');
      await page.uncheck('#printSchedule');
      await page.click('#printModuleBtn');
      assert.deepEqual(await page.locator('#printModuleArea > *').evaluateAll((els) => els.map((e) => e.className)), [
        'pm-header', 'pm-block', 'pm-block', 'pm-report', 'pm-footer',
      ]);
      const pages = await printedPages(page);
      assert.equal(pages.length, 2);
      assert.ok(pages[0].includes('小雨 的每日任务') && pages[0].includes('小雨 的短期里程碑') && !pages[0].includes('本周报告'));
      assert.ok(lines(pages[1])[0].startsWith('小雨 的本周报告'), pages[1]);
      await page.context().close();
    });

    it('with only the report ticked off and nothing else, the card still asks for a tick', async () => {
      const page = await app.open({ storage: STORAGE, time: '2026-08-05T10:00:00', init: STUB_PRINT });
      const dialogs = [];
      page.on('dialog', async (dialog) => {
        dialogs.push(dialog.message());
        await dialog.accept();
      });
      await page.click('.nav-btn[data-tab="settings"]');
      for (const id of ['printSchedule', 'printTasks', 'printMilestones']) await page.uncheck('#' + id);
      await page.click('#printModuleBtn');
      assert.deepEqual(dialogs, ['请至少勾选一个要打印的模块']);
      assert.equal(await page.evaluate(() => window.__prints), 0);
      await page.context().close();
    });
  });
});
