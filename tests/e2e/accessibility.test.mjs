// axe-core over everything the page shows — the five tabs, each picker, the
// welcome guide and a few steps of the tour — in the three themes. 高亮 is the
// high-contrast theme, so there colour contrast counts as well; the 温暖 and
// 凉爽 palettes are the product's look, so their contrast findings are only
// reported (as test diagnostics), not failed.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { partsLaidOut, startApp } from '../lib/app.mjs';
import { axeViolations, blocking, describeViolations, injectAxe } from '../lib/axe.mjs';

const THEMES = [
  { id: 'warm', label: '温暖', contrastCounts: false },
  { id: 'cool', label: '凉爽', contrastCounts: false },
  { id: 'hi', label: '高亮', contrastCounts: true },
];

// Enough records that every kind of row shows: ticked and unticked tasks on
// past, present and future days (every band of the calendar, a day without
// ticks, days before the start), a finished book, a milestone due today, one
// achieved, one still to come, reminders past, now and later.
const STORAGE = {
  qingchuan_profile_v1: { name: '小雨', startDate: '2026-08-01' },
  qingchuan_taskcheck_v1: {
    '2026-08-02': { hw: true, math: true, write: true, read: true },
    '2026-08-03': { hw: true, math: true, write: true, read: true, sport: true, screen: true },
    '2026-08-04': { hw: true, math: true, write: true },
    '2026-08-05': { hw: true },
  },
  qingchuan_reading_v1: [
    { date: '2026-08-04', bookId: 'book1', amount: 200 },
    { date: '2026-08-05', bookId: 'book2', amount: 5 },
  ],
  qingchuan_shortterm_v1: [
    { date: '2026-08-03', name: '已经达成' },
    { date: '2026-08-05', name: '今天到期' },
    { date: '2026-08-25', name: '暑假作业全部完成' },
  ],
  qingchuan_milestone_v1: { '2026-08-03||已经达成': true },
};

const TABS = [
  ['today', '今日'],
  ['check', '打卡'],
  ['timer', '番茄钟'],
  ['read', '阅读'],
  ['settings', '设置'],
];

// Each picker is opened from the keyboard on the settings tab, checked on its
// own and closed with Esc.
const PICKERS = [
  ['图标选择', '#setSchedule .sched-row >> nth=0 >> .icon-pick', '#iconFloat'],
  ['日期类型选择', '#setSchedule .sched-row >> nth=0 >> .day-pick-btn', '#dayFloat'],
  ['时间段选择', '#setSchedule .sched-row >> nth=0 >> .s-time', '#timePickFloat'],
  ['提醒时间选择', '#setAlarms .alarm-row >> nth=0 >> .alarm-time', '#alarmTimeFloat'],
  ['重复方式选择', '#setAlarms .alarm-row >> nth=0 >> .alarm-repeat-btn', '#alarmRepeatFloat'],
];

const guideStep = (page) => page.locator('#guideOverlay .guide-step.active');

async function pressTourNext(page, times) {
  for (let i = 0; i < times; i++) await page.click('#tourNext');
}

/** What is checked, in the order it is reached: { name, part (null: the whole document), show, hide }. */
const SURFACES = [
  // The check tab's holiday overview with a day tapped, and the month before
  // (days before the holiday's start); the tab itself is checked whole below.
  {
    name: '假期回顾 点开的一天',
    part: '.overview',
    show: async (page) => {
      await page.click('.nav-btn[data-tab="check"]');
      await page.click('[data-day="2026-08-04"]');
    },
  },
  { name: '假期回顾 上个月', part: '.overview', show: (page) => page.click('[data-month-step="-1"]') },
  ...TABS.map(([tab, label]) => ({ name: label, part: null, show: (page) => page.click(`.nav-btn[data-tab="${tab}"]`) })),
  ...PICKERS.map(([name, anchor, part]) => ({
    name,
    part,
    show: async (page) => {
      // A card below the view may still wait to be laid out, and nothing in it takes the focus.
      await partsLaidOut(page);
      await page.locator(anchor).focus();
      await page.keyboard.press('Enter');
    },
    hide: (page) => page.keyboard.press('Escape'),
  })),
  { name: '欢迎引导 第1步', part: '#guideOverlay', show: (page) => page.click('#reGuideBtn') },
  { name: '欢迎引导 第2步', part: '#guideOverlay', show: (page) => guideStep(page).locator('[data-guide-next]').click() },
  { name: '欢迎引导 第3步', part: '#guideOverlay', show: (page) => guideStep(page).locator('[data-guide-next]').click() },
  {
    name: '功能引导 第1步',
    part: '#tourOverlay',
    show: async (page) => {
      await guideStep(page).locator('[data-guide-prev]').click();
      await guideStep(page).locator('[data-guide-prev]').click();
      await page.click('[data-guide-skip]');
    },
  },
  { name: '功能引导 第4步', part: '#tourOverlay', show: (page) => pressTourNext(page, 3) },
  { name: '功能引导 第8步', part: '#tourOverlay', show: (page) => pressTourNext(page, 4) },
];

describe('accessibility checks', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  for (const theme of THEMES) {
    const judged = theme.contrastCounts ? 'every rule' : 'every rule but colour contrast';
    it(`${theme.label}: ${judged} passes on every tab, picker, guide step and tour step`, async (t) => {
      const page = await app.open({
        storage: { ...STORAGE, undefined: JSON.stringify(theme.id) },
        time: '2026-08-05T10:30:20',
        viewport: { width: 1280, height: 800 },
      });
      await injectAxe(page);
      assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), theme.id);

      const failures = [];
      const contrast = [];
      for (const surface of SURFACES) {
        await surface.show(page);
        const found = await axeViolations(page, surface.part);
        const counted = theme.contrastCounts ? found : found.filter((rule) => rule.id !== 'color-contrast');
        const broken = blocking(counted);
        if (broken.length > 0) failures.push(`${surface.name}\n${describeViolations(broken)}`);
        const contrastRule = found.find((rule) => rule.id === 'color-contrast');
        if (!theme.contrastCounts) contrast.push({ surface: surface.name, rule: contrastRule });
        if (surface.hide) await surface.hide(page);
      }

      for (const { surface, rule } of contrast) {
        t.diagnostic(`${theme.label} color-contrast ${surface}: ${rule ? describeViolations([rule], 4) : 'none'}`);
      }
      assert.deepEqual(failures, []);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }
});
