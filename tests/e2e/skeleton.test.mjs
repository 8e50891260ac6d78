// The page skeleton on the built page: first start, header (subtitle, badges,
// date badge and clock), themes, tabs, brand texts and metadata, the global
// error logger and the responsive layout.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, openHeld, readStorage, zonedTime } from '../lib/app.mjs';

const PROFILE = { name: '小雨', gender: '女', birthday: '', startDate: '2026-09-01', stage: '三年级' };
const text = (page, selector) => page.locator(selector).textContent();
const badges = (page) => page.locator('#catBadges .cat-badge').allTextContents();

// The fake clock runs on while the page loads, so a moment one second before a
// boundary would slip past it: fix the time and start again (a reload keeps the
// seeded storage) to render at exactly that moment.
async function openAt(app, time, storage) {
  const page = await app.open({ time, storage });
  await page.clock.setFixedTime(zonedTime(time));
  await page.reload();
  return page;
}

describe('page skeleton', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  describe('first start and header', () => {
    it('empty storage: sample routine, no subtitle, sample badges, no theme marked, counted from 2026-08-01', async () => {
      const page = await app.open({ time: '2026-08-05T10:00:00' });
      assert.match(await text(page, '#tab-today'), /户外运动（跳绳\/骑车\/球类）/);
      assert.equal(await page.locator('#tab-today').getAttribute('class'), 'tab-panel active');
      assert.equal(await page.locator('#subTitle').innerHTML(), '');
      assert.deepEqual(await badges(page), ['学习34%', '运动10%', '娱乐26%', '休息30%']);
      assert.deepEqual(await page.locator('.theme-btn').evaluateAll((b) => b.map((x) => [x.dataset.theme, x.title])),
        [['warm', '温暖'], ['cool', '凉爽'], ['hi', '高亮']]);
      assert.equal(await page.locator('.theme-btn.active').count(), 0);
      // The fake clock keeps running from 10:00:00, so only the clock's form is fixed here.
      assert.match(await text(page, '#dateBadge'), /^📅 2026-08-05 周三 · 已陪伴你 5 天 10:0\d:\d\d$/);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });

    it('badge colours: category colour at 33 alpha, white text, border at 80 alpha', async () => {
      const page = await app.open();
      const style = await page.locator('#catBadges .cat-badge').first().evaluate((b) => b.getAttribute('style'));
      assert.equal(style, 'background:#2563eb33;color:#fff;border:1px solid #2563eb80');
      await page.context().close();
    });

    it('the clock ticks every second, and the date badge turns to the new day at midnight', async () => {
      const page = await app.open({ time: '2026-08-05T23:59:00' });
      await page.clock.pauseAt(zonedTime('2026-08-05T23:59:58'));
      // The ticks fall somewhere within each second: compare with the first reading.
      const first = await text(page, '#clock');
      assert.ok(['23:59:57', '23:59:58'].includes(first), first);
      const later = (seconds) => {
        const [h, m, sec] = first.split(':').map(Number);
        const total = (h * 3600 + m * 60 + sec + seconds) % 86400;
        return [Math.floor(total / 3600), Math.floor(total / 60) % 60, total % 60].map((n) => String(n).padStart(2, '0')).join(':');
      };
      await page.clock.runFor(1000);
      assert.equal(await text(page, '#clock'), later(1));
      await page.clock.runFor(2000);
      assert.equal(await text(page, '#clock'), later(3));
      assert.match(await text(page, '#dateBadge'), /^📅 2026-08-06 周四 · 已陪伴你 6 天 /);
      await page.context().close();
    });

    it('profile subtitle after the 👤 icon, with escaped text', async () => {
      const page = await app.open({ storage: { qingchuan_profile_v1: PROFILE } });
      assert.equal(await text(page, '#subTitle .sub-ic'), '👤');
      assert.equal(await text(page, '#subTitle'), '👤小雨 · 女 · 始于2026.09.01 · 三年级');
      await page.context().close();

      const hostile = await app.open({ storage: { qingchuan_profile_v1: { name: '<img src=x onerror=alert(1)>' } } });
      assert.equal(await hostile.locator('#subTitle img').count(), 0);
      assert.equal(await text(hostile, '#subTitle .sub-text'), '<img src=x onerror=alert(1)>');
      await hostile.context().close();
    });

    for (const [time, age] of [['2026-08-31T23:59:59', '9岁'], ['2026-09-01T00:00:00', '10岁']]) {
      it(`birthday 2016-09-01 at ${time} shows ${age}`, async () => {
        const page = await openAt(app, time, { qingchuan_profile_v1: { ...PROFILE, birthday: '2016-09-01' } });
        assert.equal(await text(page, '#subTitle .sub-text'), `小雨 · 女 · ${age} · 始于2026.09.01 · 三年级`);
        await page.context().close();
      });
    }

    for (const [time, days] of [
      ['2026-08-31T23:59:59', 0],
      ['2026-09-01T00:00:00', 1],
      ['2026-09-01T23:59:59', 1],
      ['2026-09-02T00:00:00', 2],
    ]) {
      it(`start date 2026-09-01 at ${time}: day ${days}`, async () => {
        const page = await openAt(app, time, { qingchuan_profile_v1: PROFILE });
        assert.match(await text(page, '#dateBadge'), new RegExp(` · 已陪伴你 ${days} 天 \\d\\d:\\d\\d:\\d\\d$`));
        await page.context().close();
      });
    }

    it('a damaged profile and routine give placeholders, not errors', async () => {
      const page = await app.open({
        storage: { qingchuan_profile_v1: { name: 5, startDate: 'x', birthday: {} }, qingchuan_schedule_v1: [null, 3, { time: 7 }] },
      });
      assert.equal(await text(page, '#subTitle .sub-text'), '5 · 始于x');
      assert.deepEqual(await badges(page), ['学习0%', '运动0%', '娱乐0%', '休息0%']);
      assert.match(await text(page, '#dateBadge'), / · 已陪伴你 5 天 /);
      assert.deepEqual(page.errors.filter((e) => /GLOBAL_ERR_STACK/.test(e)), []);
      await page.context().close();
    });
  });

  describe('themes', () => {
    const rootVar = (page, name) => page.evaluate((n) => document.documentElement.style.getPropertyValue(n), name);

    it('凉爽 is applied, stored as "cool" under undefined, marked, and survives a reload', async () => {
      const page = await app.open({ storage: { qingchuan_profile_v1: PROFILE } });
      await page.locator('.theme-btn[data-theme="cool"]').click();
      assert.equal(await page.evaluate(() => localStorage.getItem('undefined')), '"cool"');
      assert.deepEqual(await page.locator('.theme-btn.active').evaluateAll((b) => b.map((x) => x.dataset.theme)), ['cool']);
      assert.equal(await rootVar(page, '--accent'), '#0ea5e9');
      assert.equal(await rootVar(page, '--cat-play'), '#06b6d4');
      await page.reload();
      assert.deepEqual(await page.locator('.theme-btn.active').evaluateAll((b) => b.map((x) => x.dataset.theme)), ['cool']);
      assert.equal(await rootVar(page, '--bg'), '#f0f9ff');
      assert.match(await page.locator('.app-header').getAttribute('style'), /linear-gradient\(135deg, ?(#38bdf8|rgb\(56, 189, 248\))/);
      await page.context().close();
    });

    it('高亮 outlines every card; 凉爽 removes the outlines', async () => {
      const page = await app.open({ storage: { qingchuan_profile_v1: PROFILE } });
      const outlines = () =>
        page.locator('.card').evaluateAll((cards) =>
          cards.map((c) => [c.style.outlineWidth, c.style.outlineStyle, c.style.outlineColor, c.style.outlineOffset].join('|')));
      const count = await page.locator('.card').count();
      assert.ok(count > 0, 'the page has cards');
      await page.locator('.theme-btn[data-theme="hi"]').click();
      const hi = await outlines();
      assert.equal(hi.length, count);
      for (const o of hi) assert.match(o, /^2px\|solid\|(#facc15|rgb\(250, 204, 21\))\|1px$/);
      await page.locator('.theme-btn[data-theme="cool"]').click();
      for (const o of await outlines()) assert.equal(o, '|||');
      await page.context().close();
    });

    it('an unknown stored id applies nothing and marks no button', async () => {
      const page = await app.open({ storage: { qingchuan_profile_v1: PROFILE, undefined: '"purple"' } });
      assert.equal(await page.locator('.theme-btn.active').count(), 0);
      assert.equal(await rootVar(page, '--accent'), '');
      assert.equal(await page.locator('.app-header').getAttribute('style'), null);
      assert.equal((await readStorage(page)).undefined, 'purple');
      await page.context().close();
    });
  });

  describe('tabs', () => {
    const activeMarks = (page) =>
      page.evaluate(() => [
        [...document.querySelectorAll('.nav-btn.active')].map((b) => b.dataset.tab),
        [...document.querySelectorAll('.tab-panel.active')].map((p) => p.id),
      ]);

    it('five buttons in order; a click marks exactly one button and one panel', async () => {
      const page = await app.open({ storage: { qingchuan_profile_v1: PROFILE } });
      assert.deepEqual(await page.locator('.nav-btn').allTextContents(), ['🏠今日', '✅打卡', '🍅番茄钟', '📖阅读', '⚙️设置']);
      assert.deepEqual(await activeMarks(page), [['today'], ['tab-today']]);
      for (const tab of ['check', 'timer', 'read', 'settings', 'today']) {
        await page.locator(`.nav-btn[data-tab="${tab}"]`).click();
        assert.deepEqual(await activeMarks(page), [[tab], [`tab-${tab}`]]);
        assert.ok(await page.locator(`#tab-${tab}`).isVisible());
        assert.equal(await page.locator('.tab-panel:visible').count(), 1);
      }
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });

    it('clicking the active tab renders it again', async () => {
      const page = await app.open({ storage: { qingchuan_profile_v1: PROFILE } });
      await page.evaluate(() => {
        document.getElementById('todaySchedule').innerHTML = '';
      });
      await page.locator('.nav-btn[data-tab="today"]').click();
      assert.match(await text(page, '#todaySchedule'), /户外运动/);
      await page.context().close();
    });

    // The document is the one scroller on both layouts; each tab is left
    // scrolled to its end before the next one opens.
    for (const [layout, viewport] of [['wide', { width: 1280, height: 720 }], ['phone', { width: 390, height: 844 }]]) {
      it(`${layout} window: every tab opens at its top, its first card below the header`, async () => {
        const page = await app.open({ viewport, storage: { qingchuan_profile_v1: PROFILE } });
        const scrollToEnd = () => page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
        await page.locator('.nav-btn[data-tab="settings"]').click();
        await scrollToEnd();
        assert.ok((await page.evaluate(() => window.scrollY)) > 0, 'the settings tab scrolls');
        for (const tab of ['check', 'read', 'today', 'timer', 'settings', 'check']) {
          await page.locator(`.nav-btn[data-tab="${tab}"]`).click();
          assert.equal(await page.evaluate(() => window.scrollY), 0, tab);
          const [header, card] = await page.evaluate((id) => [
            document.querySelector('.app-header').getBoundingClientRect().bottom,
            document.querySelector(`#tab-${id} .card`).getBoundingClientRect().top,
          ], tab);
          assert.ok(card >= header && card < viewport.height / 2, `${tab}: first card at ${card}, header ends at ${header}`);
          await scrollToEnd();
        }
        await page.context().close();
      });
    }

    it('once the page is idle the hidden tabs are drawn and laid out unseen, and their first visit keeps what was drawn', async () => {
      const page = await openHeld(app, '2026-08-05T10:00:00', { storage: { qingchuan_profile_v1: PROFILE } });
      await page.clock.runFor(1000);
      const lists = { check: '#taskList .task', read: '#readingNow > *', settings: '#setSchedule .sched-row' };
      const counts = {};
      for (const [tab, rows] of Object.entries(lists)) counts[tab] = await page.locator(rows).count();
      assert.deepEqual(counts, { check: 6, read: 2, settings: 12 });
      assert.deepEqual(await activeMarks(page), [['today'], ['tab-today']]);
      const shownPanels = () => page.evaluate(() => [...document.querySelectorAll('.tab-panel')]
        .filter((panel) => panel.getClientRects().length > 0).map((panel) => panel.id));
      assert.deepEqual(await shownPanels(), ['tab-today']);
      for (const [tab, rows] of Object.entries(lists)) {
        await page.evaluate((selector) => {
          for (const row of document.querySelectorAll(selector)) row.kept = true;
        }, rows);
        await page.locator(`.nav-btn[data-tab="${tab}"]`).click();
        assert.equal(await page.evaluate((selector) => [...document.querySelectorAll(selector)].every((row) => row.kept), rows), true, tab);
        // The tab left is hidden once the one that opens has faded in.
        await page.waitForFunction(() => document.querySelector('.tab-panel.folded-away') === null);
        assert.deepEqual(await shownPanels(), [`tab-${tab}`]);
        assert.equal(await page.locator(rows).first().isVisible(), true, tab);
      }
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });

    it('a restart opens on the today tab', async () => {
      const page = await app.open({ storage: { qingchuan_profile_v1: PROFILE } });
      await page.locator('.nav-btn[data-tab="read"]').click();
      await page.reload();
      assert.deepEqual(await activeMarks(page), [['today'], ['tab-today']]);
      await page.context().close();
    });
  });

  describe('brand texts and metadata', () => {
    it('title, header, settings notice, pomodoro tips, rate hint, footer and credits', async () => {
      const page = await app.open({ storage: { qingchuan_profile_v1: PROFILE } });
      assert.equal(await page.title(), '晴川历 - 本地优先的个人效率助手');
      assert.equal(await text(page, '.header-title'), '晴川历');
      assert.equal(await page.locator('.header-logo').getAttribute('src'), './assets/icons/logo.png');
      assert.ok(await page.locator('.header-logo').evaluate((img) => img.complete && img.naturalWidth > 0), 'logo loads');
      assert.ok((await text(page, '#settingsHint')).startsWith('⚙️ 设置说明：'));
      assert.deepEqual(await page.locator('#pomodoroTip li').allTextContents(), [
        '专注25分钟，休息5分钟，循环进行',
        '把手机/平板放远一点',
        '休息时起来动一动、喝口水、看看远处',
        '一天完成 4 个番茄就非常棒啦！',
      ]);
      assert.equal(await text(page, '#rateHint'), '完成率 ≥80% 优秀 · 60%-80% 良好 · <60% 需要调整节奏');
      assert.match(await text(page, '#footer'), / · 过好每一天，从晴川历开始$/);
      const links = await page.locator('#footerHtml a').evaluateAll((a) => a.map((x) => [x.textContent, x.target]));
      assert.deepEqual(links, [['〔用户反馈〕', '_blank'], ['〔全平台版本历史〕', '_blank'], ['〔协议和声明〕', '_blank']]);
      await page.context().close();
    });

    it('exactly one metadata element of each kind after both applications', async () => {
      const page = await app.open();
      const metas = await page.evaluate(() =>
        ['name="description"', 'name="keywords"', 'property="og:title"', 'property="og:description"', 'property="og:image"',
          'property="og:type"', 'name="twitter:card"'].map((sel) => {
          const found = document.head.querySelectorAll(`meta[${sel}]`);
          return [sel, found.length, found[0]?.content];
        }),
      );
      assert.deepEqual(metas, [
        ['name="description"', 1, '晴川历是一款本地优先的个人效率管理工具，统一管理作息、任务、打卡、阅读与里程碑，数据只存在你自己的设备上，不注册、不上云。'],
        ['name="keywords"', 1, '晴川历,个人效率,作息管理,任务打卡,阅读计划,里程碑,本地优先,隐私保护,时间管理'],
        ['property="og:title"', 1, '晴川历 qingchuan'],
        ['property="og:description"', 1, '本地优先的个人效率助手：作息、任务、打卡、阅读一处搞定，数据只属于你。'],
        ['property="og:image"', 1, './assets/icons/icon-512.png'],
        ['property="og:type"', 1, 'website'],
        ['name="twitter:card"', 1, 'summary_large_image'],
      ]);
      await page.context().close();
    });

    it('manifest, favicon and the icons it names are served', async () => {
      const page = await app.open();
      const manifest = await (await page.request.get(app.url + 'manifest.json')).json();
      assert.equal(manifest.name, '晴川历');
      assert.equal(manifest.start_url, './');
      assert.deepEqual(manifest.icons.map((i) => i.sizes), ['72x72', '96x96', '128x128', '144x144', '152x152', '192x192', '384x384', '512x512']);
      assert.equal(manifest.icons.at(-1).purpose, 'any maskable');
      for (const path of [...manifest.icons.map((i) => i.src), 'favicon.ico', 'assets/icons/icon-256.png', 'assets/icons/logo.png']) {
        const response = await page.request.get(app.url + path);
        assert.equal(response.status(), 200, path);
      }
      await page.context().close();
    });
  });

  describe('global error logger', () => {
    it('an error thrown in a handler is logged with the prefix and the page keeps working', async () => {
      const page = await app.open({ storage: { qingchuan_profile_v1: PROFILE } });
      const logged = [];
      page.on('console', (m) => {
        if (m.type() === 'error') logged.push(m.text());
      });
      await page.evaluate(() => {
        const button = document.createElement('button');
        button.id = 'faulty';
        button.addEventListener('click', () => {
          throw new Error('坏掉的处理函数');
        });
        document.body.append(button);
        button.click();
        Promise.reject(new Error('失败的承诺'));
      });
      await page.locator('.nav-btn[data-tab="check"]').click();
      assert.ok(logged.some((t) => t.startsWith('GLOBAL_ERR_STACK: Error: 坏掉的处理函数\n    at ')), logged.join('\n'));
      assert.ok(logged.some((t) => t.startsWith('GLOBAL_ERR_STACK: Error: 失败的承诺')), logged.join('\n'));
      assert.equal(await page.locator('#tab-check').getAttribute('class'), 'tab-panel active');
      await page.locator('.theme-btn[data-theme="cool"]').click();
      assert.equal((await readStorage(page)).undefined, 'cool');
      await page.context().close();
    });

    it('a thrown non-error is logged by its message', async () => {
      const page = await app.open({ storage: { qingchuan_profile_v1: PROFILE } });
      const logged = [];
      page.on('console', (m) => {
        if (m.type() === 'error') logged.push(m.text());
      });
      await page.evaluate(() => {
        const button = document.createElement('button');
        button.addEventListener('click', () => {
          throw '只是文字';
        });
        document.body.append(button);
        button.click();
      });
      assert.ok(logged.some((t) => t.startsWith('GLOBAL_ERR_STACK: ') && t.includes('只是文字')), logged.join('\n'));
      await page.context().close();
    });
  });

  describe('responsive layout', () => {
    const boxes = (page) =>
      page.evaluate(() => {
        const r = (sel) => document.querySelector(sel).getBoundingClientRect().toJSON();
        return {
          header: r('.app-header'),
          nav: r('.app-nav'),
          main: r('.app-main'),
          mainPadBottom: parseFloat(getComputedStyle(document.querySelector('.app-main')).paddingBottom),
          buttons: [...document.querySelectorAll('.nav-btn')].map((b) => b.getBoundingClientRect().toJSON()),
          activeBg: getComputedStyle(document.querySelector('.nav-btn.active')).backgroundColor,
          labelsShown: [...document.querySelectorAll('.nav-label')].filter((l) => l.offsetParent !== null).length,
          headerPosition: getComputedStyle(document.querySelector('.app-header')).position,
          headerRadius: getComputedStyle(document.querySelector('.app-header')).borderBottomLeftRadius,
        };
      });

    it('390×844: sticky header with rounded corners, bottom bar, active button raised in the accent colour', async () => {
      const page = await app.open({ viewport: { width: 390, height: 844 }, storage: { qingchuan_profile_v1: PROFILE } });
      const b = await boxes(page);
      assert.equal(b.headerPosition, 'sticky');
      assert.notEqual(b.headerRadius, '0px');
      assert.equal(b.nav.bottom, 844);
      assert.equal(b.nav.width, 390);
      for (const button of b.buttons) assert.ok(button.width >= 56, `button ${button.width}px wide`);
      assert.ok(b.buttons[0].top < b.buttons[1].top, 'the active button sits higher');
      assert.equal(b.activeBg, 'rgb(245, 158, 11)');
      assert.ok(b.mainPadBottom >= b.nav.height, 'the last content scrolls clear of the bar');
      assert.equal(b.labelsShown, 5);
      await page.context().close();
    });

    for (const [width, navWidth] of [[1024, 72], [1280, 80]]) {
      it(`${width}×720: fixed header, ${navWidth} px column on the left, main offset past both`, async () => {
        const page = await app.open({ viewport: { width, height: 720 }, storage: { qingchuan_profile_v1: PROFILE } });
        const b = await boxes(page);
        assert.equal(b.headerPosition, 'fixed');
        assert.deepEqual([b.header.top, b.header.left, b.header.width], [0, 0, width]);
        assert.deepEqual([b.nav.left, b.nav.width, b.nav.top, b.nav.bottom], [0, navWidth, b.header.height, 720]);
        assert.ok(b.main.left >= navWidth);
        const firstCard = await page.locator('#tab-today .card').first().boundingBox();
        assert.ok(firstCard.y >= b.header.height && firstCard.x >= navWidth, JSON.stringify(firstCard));
        await page.context().close();
      });
    }

    it('landscape 844×390: icons only and a compact header', async () => {
      const page = await app.open({ viewport: { width: 844, height: 390 }, storage: { qingchuan_profile_v1: PROFILE } });
      const b = await boxes(page);
      assert.equal(b.labelsShown, 0);
      assert.ok(b.header.height <= 80, `header ${b.header.height}px high`);
      await page.context().close();
    });
  });
});
