// The rows of a tab's lists that lie below the view when the tab opens again
// are laid out just after the frame that shows it, each at the height it had,
// as the cards below the view are; the rows in view are drawn in that frame.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { holdFrameNotices, partsLaidOut, sendFrameNotices, startApp, zonedTime } from '../lib/app.mjs';

const pad = (n) => String(n).padStart(2, '0');
// A holiday's worth: sixteen routine rows, twelve milestones this week.
const STORAGE = {
  qingchuan_profile_v1: { name: '小雨', startDate: '2026-07-27' },
  qingchuan_schedule_v1: Array.from({ length: 16 }, (_, i) => ({
    time: `${pad(6 + i)}:00-${pad(6 + i)}:30`,
    content: i === 5 ? '午饭以后在客厅安静地读一会儿课外书，然后整理书包和明天要用的文具' : `作息${i}`,
    emoji: '📖',
    type: ['学习', '运动', '娱乐', '休息'][i % 4],
    day: '每天',
  })),
  qingchuan_shortterm_v1: Array.from({ length: 12 }, (_, i) => ({ date: `2026-08-0${3 + (i % 5)}`, name: `目标${i}` })),
};

// Reaching from the view down, and (the check tab's milestones) wholly below it.
const LISTS = [
  ['settings', 'setSchedule'],
  ['today', 'milestoneList'],
  ['check', 'milestoneCheckList'],
];

describe('rows of a list below the view when its tab opens again', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  for (const [tab, list] of LISTS) {
    it(`on the ${tab} tab (#${list}) wait a frame at their heights, and those in view are drawn in it`, async () => {
      const page = await app.open({ storage: STORAGE, time: '2026-08-05T10:00:00', viewport: { width: 1024, height: 720 } });
      await page.clock.pauseAt(zonedTime('2026-08-05T10:00:30'));
      await page.evaluate((id) => {
        // Tops within the list, which the tab's fade-in moves as a whole.
        window.measureRows = () => {
          const box = document.getElementById(id);
          const boxTop = box.getBoundingClientRect().top;
          return [...box.children].map((row) => {
            const { top, height } = row.getBoundingClientRect();
            return { top: top - boxTop, height, waiting: row.classList.contains('drawn-later'), inView: top < innerHeight };
          });
        };
      }, list);
      // The first visit teaches the rows where they lie.
      await page.click(`.nav-btn[data-tab="${tab}"]`);
      await partsLaidOut(page);
      const shown = await page.evaluate(() => window.measureRows());
      await page.click('.nav-btn[data-tab="timer"]');
      // The browser's notice that the frame was drawn, which lays out what
      // waits, is held until the test has looked at the frame.
      await holdFrameNotices(page);
      await page.evaluate((name) => {
        document.querySelector(`.nav-btn[data-tab="${name}"]`).click();
        requestAnimationFrame(() => { window.atFrame = window.measureRows(); });
      }, tab);
      await page.clock.runFor(50);
      const atFrame = await page.evaluate(() => window.atFrame);
      await sendFrameNotices(page);
      const laidOut = await page.evaluate(() => window.measureRows());

      assert.ok(shown.some((row) => !row.inView), 'the list reaches below the view');
      assert.equal(atFrame.length, shown.length);
      assert.deepEqual(atFrame.filter((row) => row.inView && row.waiting), [], 'no row in view waits');
      assert.deepEqual(atFrame.map((row) => row.waiting), atFrame.map((row) => !row.inView), 'every row below the view waits');
      // To a tenth of a pixel: under the fade-in's shift the rows measure a little off.
      const moved = (rows) => rows.flatMap((row, k) => (Math.abs(row.top - shown[k].top) < 0.1 && Math.abs(row.height - shown[k].height) < 0.1 ? [] : [k]));
      assert.deepEqual(moved(atFrame), [], 'each row waits at its place and height');
      assert.deepEqual(moved(laidOut), []);
      assert.equal(laidOut.filter((row) => row.waiting).length, 0);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }
});
