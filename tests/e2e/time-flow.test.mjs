// Time moves on in the open window: at midnight the header and the tab on
// screen show the new day, at each minute today's reminders and countdown move
// on, and a wall clock set forward or back is caught at the next second. None
// of it moves the user's focus or scroll, or touches the settings editor.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, openHeld, zonedTime } from '../lib/app.mjs';

const text = (page, selector) => page.locator(selector).textContent();
const texts = (page, selector) => page.locator(selector).allTextContents();

// Friday 2026-08-07 23:59:58, two seconds before a Saturday.
const FRIDAY_NIGHT = '2026-08-07T23:59:58';
const NIGHT_DATA = {
  qingchuan_profile_v1: { name: '小雨', birthday: '2016-08-08', startDate: '2026-08-01' },
  qingchuan_schedule_v1: [
    { time: '08:00-09:00', content: '上课', emoji: '🏫', type: '学习', day: '工作日' },
    { time: '09:00', content: '爬山', emoji: '⛰️', type: '运动', day: '节假日' },
    { time: '10:00', content: '喝水', emoji: '💧', type: '休息' },
  ],
  qingchuan_alarms_v1: [
    { time: '07:00', content: '上学', enabled: true, repeat: 'weekday' },
    { time: '08:00', content: '周末早餐', enabled: true, repeat: 'weekend' },
  ],
  qingchuan_shortterm_v1: [
    { date: '2026-08-01', name: '旧目标' },
    { date: '2026-08-08', name: '读完一本书' },
  ],
  qingchuan_taskcheck_v1: { '2026-08-07': { hw: true } },
};

// What reads "today" on each tab, before and after the night.
const DAY_VIEWS = {
  today: {
    read: async (page) => ({
      slots: await texts(page, '#todaySchedule .slot .txt'),
      alarms: await texts(page, '#todayAlarms .a-content'),
      milestones: await texts(page, '#milestoneList .m-name'),
    }),
    friday: { slots: ['🏫 上课', '💧 喝水'], alarms: ['上学'], milestones: ['⏳ 旧目标', '🔜 读完一本书'] },
    saturday: { slots: ['⛰️ 爬山', '💧 喝水'], alarms: ['周末早餐'], milestones: ['⏳ 旧目标', '⏳ 读完一本书'] },
  },
  check: {
    read: async (page) => ({
      tag: await text(page, '#checkDateTag'),
      ticked: await page.locator('#taskList input:checked').evaluateAll((els) => els.map((el) => el.dataset.task)),
      todayCell: await text(page, '#weekDays .wd-cell.today .wd-d'),
    }),
    friday: { tag: '2026-08-07 周五', ticked: ['hw'], todayCell: '五' },
    saturday: { tag: '2026-08-08 周六', ticked: [], todayCell: '六' },
  },
};

// Ways the clock gets past midnight: time running, a jump that fires each
// timer once, and the wall clock set hours ahead without any timer firing.
const CROSSINGS = {
  runFor: (page) => page.clock.runFor(3000),
  fastForward: (page) => page.clock.fastForward(5000),
  setSystemTime: async (page) => {
    await page.clock.setSystemTime(zonedTime('2026-08-08T06:30:00'));
    await page.clock.runFor(1000);
  },
};

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app.close();
});

describe('time moves on in the open window', () => {
  describe('at midnight', () => {
    for (const [tab, view] of Object.entries(DAY_VIEWS)) {
      for (const [how, cross] of Object.entries(CROSSINGS)) {
        it(`the header and the open ${tab} tab show the new day (${how})`, async () => {
          const page = await openHeld(app, FRIDAY_NIGHT, { storage: NIGHT_DATA });
          await page.click(`.nav-btn[data-tab="${tab}"]`);
          assert.match(await text(page, '#dateBadge'), /^📅 2026-08-07 周五 · 已陪伴你 7 天 /);
          assert.equal(await text(page, '#subTitle .sub-text'), '小雨 · 9岁 · 始于2026.08.01');
          assert.deepEqual(await view.read(page), view.friday);

          await cross(page);
          assert.match(await text(page, '#dateBadge'), /^📅 2026-08-08 周六 · 已陪伴你 8 天 \d\d:\d\d:\d\d$/);
          assert.equal(await text(page, '#subTitle .sub-text'), '小雨 · 10岁 · 始于2026.08.01');
          assert.deepEqual(await view.read(page), view.saturday);
          assert.deepEqual(page.errors, []);
          await page.context().close();
        });
      }
    }

    // A row the new day leaves as it was keeps its element; a row it changes
    // (yesterday's tick gone) is drawn anew and the focus moves to it.
    const FOCUSED = [
      ['today', '#todaySchedule .add-alarm-btn[data-idx="2"]', false],
      ['check', '#taskList input[data-task="hw"]', true],
    ];
    for (const [tab, selector, replaced] of FOCUSED) {
      it(`the ${tab} tab keeps its scroll position, and focus stays on the control (${replaced ? 'redrawn' : 'kept'})`, async () => {
        const page = await openHeld(app, FRIDAY_NIGHT, { storage: NIGHT_DATA, viewport: { width: 390, height: 480 } });
        await page.click(`.nav-btn[data-tab="${tab}"]`);
        await page.locator(selector).focus();
        const scrolled = await page.evaluate(() => {
          window.__focusedBefore = document.activeElement;
          window.scrollTo(0, Math.min(120, document.documentElement.scrollHeight - innerHeight));
          return scrollY;
        });
        assert.ok(scrolled > 0, 'the page can scroll');

        await page.clock.runFor(3000);
        assert.match(await text(page, '#dateBadge'), /^📅 2026-08-08 /);
        const after = await page.evaluate((sel) => ({
          replaced: document.activeElement !== window.__focusedBefore,
          focused: document.activeElement.matches(sel),
          scrollY,
        }), selector);
        assert.deepEqual(after, { replaced, focused: true, scrollY: scrolled });
        await page.context().close();
      });
    }

    it('the reading form proposes the new date, unless another date was chosen or the field is in use', async () => {
      const cases = [
        ['untouched', async () => {}, '2026-08-08'],
        ['another date chosen', (page) => page.fill('#readDate', '2026-08-03'), '2026-08-03'],
        ['the field in use', (page) => page.focus('#readDate'), '2026-08-07'],
      ];
      for (const [name, act, expected] of cases) {
        const page = await openHeld(app, FRIDAY_NIGHT, { storage: NIGHT_DATA });
        await page.click('.nav-btn[data-tab="read"]');
        assert.equal(await page.inputValue('#readDate'), '2026-08-07');
        await act(page);
        await page.clock.runFor(3000);
        assert.equal(await page.inputValue('#readDate'), expected, name);
        await page.context().close();
      }
    });

    it('the open settings tab is not redrawn: typing and focus stay where they are', async () => {
      const page = await openHeld(app, FRIDAY_NIGHT, { storage: NIGHT_DATA });
      await page.click('.nav-btn[data-tab="settings"]');
      const field = '#setSchedule .sched-row >> nth=0 >> .s-content';
      await page.fill(field, '上课（没保存）');
      await page.evaluate(() => {
        window.__focusedBefore = document.activeElement;
      });
      await page.clock.runFor(3000);
      assert.match(await text(page, '#dateBadge'), /^📅 2026-08-08 /);
      assert.equal(await page.evaluate(() => document.activeElement === window.__focusedBefore), true);
      assert.equal(await page.inputValue(field), '上课（没保存）');
      await page.context().close();
    });

    it('a hidden tab is drawn for the new day when it is shown', async () => {
      const page = await openHeld(app, FRIDAY_NIGHT, { storage: NIGHT_DATA });
      await page.click('.nav-btn[data-tab="check"]');
      await page.click('.nav-btn[data-tab="timer"]');
      await page.clock.runFor(3000);
      await page.click('.nav-btn[data-tab="check"]');
      assert.deepEqual(await DAY_VIEWS.check.read(page), DAY_VIEWS.check.saturday);
      await page.context().close();
    });
  });

  describe('minute by minute on the today tab', () => {
    const ALARMS = {
      qingchuan_profile_v1: { name: '小雨' },
      qingchuan_alarms_v1: [
        { time: '10:29', content: '喝水', enabled: true, repeat: 'daily' },
        { time: '10:30', content: '运动', enabled: true, repeat: 'daily' },
      ],
    };
    const rowStates = (page) =>
      page.locator('#todayAlarms .alarm-item').evaluateAll((rows) =>
        rows.map((row) => `${row.className.replace('alarm-item', '').trim() || 'later'}:${row.querySelector('.a-state').textContent}`),
      );
    const nextLine = async (page) => ((await page.locator('#todayAlarms .alarm-next').count()) ? text(page, '#todayAlarms .alarm-next') : null);

    it('rows turn "现在" in their minute, then passed; the countdown moves on and goes', async () => {
      const page = await openHeld(app, '2026-08-05T10:27:30', { storage: ALARMS });
      const minutes = [
        ['10:27:30', ['later:', 'later:'], '🔔 距离下一次提醒：喝水 还有 2 分钟'],
        ['10:28:30', ['later:', 'later:'], '🔔 距离下一次提醒：喝水 还有 1 分钟'],
        ['10:29:30', ['now:现在', 'later:'], '🔔 距离下一次提醒：运动 还有 1 分钟'],
        ['10:30:30', ['passed:', 'now:现在'], null],
        ['10:31:30', ['passed:', 'passed:'], null],
      ];
      for (const [index, [time, states, next]] of minutes.entries()) {
        if (index > 0) await page.clock.runFor(60_000);
        assert.deepEqual(await rowStates(page), states, time);
        assert.equal(await nextLine(page), next, time);
        assert.equal(await text(page, '#todayAlarmTag'), '2 项', time);
      }
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });

    const JUMPS = [
      ['forward five hours', '2026-08-05T15:00:20', ['passed:', 'passed:', 'passed:', 'now:现在', 'later:', 'later:'], '🔔 距离下一次提醒：亲子阅读 还有 270 分钟'],
      ['back two hours', '2026-08-05T08:00:20', ['passed:', 'later:', 'later:', 'later:', 'later:', 'later:'], '🔔 距离下一次提醒：上午学习开始 还有 60 分钟'],
    ];
    for (const [name, to, states, next] of JUMPS) {
      it(`a wall clock set ${name} is shown at the next second`, async () => {
        const page = await openHeld(app, '2026-08-05T10:00:30', { storage: { qingchuan_profile_v1: { name: '小雨' } } });
        assert.equal(await nextLine(page), '🔔 距离下一次提醒：户外运动 还有 30 分钟');
        await page.clock.setSystemTime(zonedTime(to));
        await page.clock.runFor(1000);
        assert.deepEqual(await rowStates(page), states);
        assert.equal(await nextLine(page), next);
        assert.match(await text(page, '#dateBadge'), /^📅 2026-08-05 周三 · 已陪伴你 5 天 /);
        await page.context().close();
      });
    }
  });
});
