// The page from the keyboard alone: the settings editor's pickers reached,
// used and closed with keys, times typed into the time pickers, the welcome
// guide and the tour holding the focus, and the focus ring on the navigation.
// (Moving routine rows with keys is tested beside dragging them.)
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, partsLaidOut, readStorage, answerDialogs, zonedTime } from '../lib/app.mjs';

const PROFILE = { name: '小雨', startDate: '2026-08-01' };

async function openSettings(app, options = {}) {
  const page = await app.open({ time: '2026-08-05T10:00:00', ...options, storage: { qingchuan_profile_v1: PROFILE, ...options.storage } });
  // Held still: nothing closes by a timer unless a test moves the clock.
  await page.clock.pauseAt(zonedTime('2026-08-05T10:00:30'));
  await page.click('.nav-btn[data-tab="settings"]');
  // The cards below the view may wait a frame to be laid out: nothing in them takes the focus until then.
  await partsLaidOut(page);
  return page;
}

const row = (n) => `#setSchedule .sched-row >> nth=${n}`;
const alarmRow = (n) => `#setAlarms .alarm-row >> nth=${n}`;

/** What has the focus: the element's tag and classes, and the picker or row it sits in. */
function focused(page) {
  return page.evaluate(() => {
    const el = document.activeElement;
    return {
      classes: [...el.classList],
      picker: el.closest('.icon-float')?.id ?? null,
      row: el.closest('.set-row')?.dataset.idx ?? null,
      emoji: el.dataset.emoji ?? null,
      day: el.dataset.day ?? null,
    };
  });
}

async function isFocused(page, selector) {
  return page.locator(selector).evaluate((el) => el === document.activeElement);
}

describe('pickers from the keyboard', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  it('Tab reaches the icon button, Enter opens the grid on the row’s icon, arrows and Tab move, Space chooses and the focus comes back', async () => {
    const page = await openSettings(app);
    const picker = page.locator('#iconFloat');
    await page.locator(`${row(0)} >> .drag`).focus();
    await page.keyboard.press('Tab');
    assert.ok(await isFocused(page, `${row(0)} >> .icon-pick`));

    await page.keyboard.press('Enter');
    assert.ok(await picker.isVisible());
    assert.equal(await page.locator(`${row(0)} >> .icon-pick`).getAttribute('aria-expanded'), 'true');
    assert.deepEqual(await focused(page), { classes: ['icon-opt'], picker: 'iconFloat', row: null, emoji: '🌅', day: null });

    await page.keyboard.press('ArrowRight');
    assert.equal((await focused(page)).emoji, '🛌');
    await page.keyboard.press('ArrowDown');
    assert.equal((await focused(page)).emoji, '🍱');
    await page.keyboard.press('Tab');
    assert.equal((await focused(page)).emoji, '🍲');
    await page.keyboard.press('End');
    await page.keyboard.press('ArrowDown');
    assert.equal((await focused(page)).emoji, '🎥', 'the focus stops at the last option');
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Space');

    assert.ok(!(await picker.isVisible()));
    const button = page.locator(`${row(0)} >> .icon-pick`);
    assert.ok(await isFocused(page, `${row(0)} >> .icon-pick`));
    assert.equal(await button.textContent(), '🍲');
    assert.equal(await button.getAttribute('aria-label'), '图标：🍲');
    assert.equal(await button.getAttribute('aria-expanded'), 'false');
    await page.click('#saveSettings');
    assert.equal((await readStorage(page)).qingchuan_schedule_v1[0].emoji, '🍲');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('the day-type menu opens on its current type, closes after a choice made with Enter, and the repeat picker works the same way', async () => {
    const page = await openSettings(app);
    await page.locator(`${row(2)} >> .icon-pick`).focus();
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    assert.ok(await page.locator('#dayFloat').isVisible());
    assert.deepEqual(await focused(page), { classes: ['icon-opt', 'day-opt', 'sel'], picker: 'dayFloat', row: null, emoji: null, day: '每天' });
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    assert.ok(!(await page.locator('#dayFloat').isVisible()));
    const day = page.locator(`${row(2)} >> .day-pick-btn`);
    assert.ok(await isFocused(page, `${row(2)} >> .day-pick-btn`));
    assert.deepEqual([await day.textContent(), await day.getAttribute('title'), await day.getAttribute('aria-label')], ['💼', '工作日', '日期类型：工作日']);

    await page.locator(`${alarmRow(0)} >> .alarm-repeat-btn`).focus();
    await page.keyboard.press('Space');
    assert.ok(await page.locator('#alarmRepeatFloat').isVisible());
    assert.equal(await page.locator('#alarmRepeatFloat .alarm-repeat-opt:focus').getAttribute('aria-label'), '每天');
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    assert.ok(!(await page.locator('#alarmRepeatFloat').isVisible()));
    assert.equal(await page.locator(`${alarmRow(0)} >> .alarm-repeat-btn`).getAttribute('aria-label'), '重复：单次');
    assert.ok(await isFocused(page, `${alarmRow(0)} >> .alarm-repeat-btn`));

    await page.click('#saveSettings');
    const stored = await readStorage(page);
    assert.equal(stored.qingchuan_schedule_v1[2].day, '工作日');
    assert.equal(stored.qingchuan_alarms_v1[0].repeat, 'once');
    await page.context().close();
  });

  // Opened from the keyboard on the second row, each picker takes the focus;
  // Esc closes it and puts the focus back where it opened.
  const PICKERS = [
    ['icon', `${row(1)} >> .icon-pick`, '#iconFloat', 'Enter'],
    ['day type', `${row(1)} >> .day-pick-btn`, '#dayFloat', 'Space'],
    ['time range', `${row(1)} >> .s-time`, '#timePickFloat', 'Enter'],
    ['time range by Alt+↓', `${row(1)} >> .s-time`, '#timePickFloat', 'Alt+ArrowDown'],
    ['alarm time', `${alarmRow(1)} >> .alarm-time`, '#alarmTimeFloat', 'Enter'],
    ['repeat', `${alarmRow(1)} >> .alarm-repeat-btn`, '#alarmRepeatFloat', 'Enter'],
  ];
  it('Esc closes each picker and gives the focus back to the control that opened it', async () => {
    const page = await openSettings(app);
    for (const [name, anchor, picker, key] of PICKERS) {
      await page.locator(anchor).focus();
      await page.keyboard.press(key);
      assert.ok(await page.locator(picker).isVisible(), `${name} opens`);
      assert.equal((await focused(page)).picker, picker.slice(1), `${name} takes the focus`);
      await page.keyboard.press('Escape');
      assert.ok(!(await page.locator(picker).isVisible()), `${name} closes`);
      assert.ok(await isFocused(page, anchor), `${name} gives the focus back`);
    }
    // Nothing was chosen, so nothing changed.
    assert.equal(await page.locator(`${row(1)} >> .s-time`).inputValue(), '08:00-08:30');
    await page.context().close();
  });

  it('Shift+Tab out of a picker goes back to its button, Tab out of it goes on to the next control of the row', async () => {
    const page = await openSettings(app);
    await page.locator(`${row(0)} >> .icon-pick`).focus();
    await page.keyboard.press('Enter');
    await page.keyboard.press('Home');
    await page.keyboard.press('Shift+Tab');
    assert.ok(!(await page.locator('#iconFloat').isVisible()));
    assert.ok(await isFocused(page, `${row(0)} >> .icon-pick`));

    await page.locator(`${row(0)} >> .s-time`).focus();
    await page.keyboard.press('Enter');
    assert.equal((await focused(page)).classes[0], 'tp-start');
    await page.keyboard.press('Tab');
    assert.equal((await focused(page)).classes[0], 'tp-end');
    await page.keyboard.press('Tab');
    assert.equal((await focused(page)).classes.join(' '), 'btn tp-ok');
    await page.keyboard.press('Tab');
    assert.ok(!(await page.locator('#timePickFloat').isVisible()));
    assert.ok(await isFocused(page, `${row(0)} >> .s-content`));
    await page.context().close();
  });
});

describe('typing times', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  // Typed into 开始 of the second row (08:00-08:30); what does not read as a
  // time leaves the start it had.
  const TYPED = [
    ['0730', '07:30'],
    ['730', '07:30'],
    ['7:30', '07:30'],
    ['07:30', '07:30'],
    ['2561', '08:00'],
    ['7:3', '08:00'],
    ['abc', '08:00'],
  ];
  for (const [typed, start] of TYPED) {
    it(`"${typed}" typed into the time-range picker and confirmed with Enter gives ${start}`, async () => {
      const page = await openSettings(app);
      const field = page.locator(`${row(1)} >> .s-time`);
      await field.focus();
      await page.keyboard.press('Enter');
      await page.keyboard.press('Control+A');
      await page.keyboard.type(typed);
      await page.keyboard.press('Tab');
      assert.equal(await page.locator('#timePickFloat .tp-start').inputValue(), start, 'tidied on leaving the field');
      await page.keyboard.press('Enter');
      assert.ok(!(await page.locator('#timePickFloat').isVisible()));
      assert.equal(await field.inputValue(), `${start}-08:30`);
      assert.ok(await isFocused(page, `${row(1)} >> .s-time`));
      await page.click('#saveSettings');
      assert.equal((await readStorage(page)).qingchuan_schedule_v1[1].time, `${start}-08:30`);
      await page.context().close();
    });
  }

  it('the alarm-time picker takes "0815" typed and confirmed at once, and still asks for a time when left empty', async () => {
    const page = await openSettings(app, { storage: { qingchuan_alarms_v1: [{ time: '', content: '空的', enabled: true, repeat: 'daily' }] } });
    const seen = answerDialogs(page);
    const field = page.locator(`${alarmRow(0)} >> .alarm-time`);
    await field.focus();
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    assert.deepEqual(seen, ['请选择时间']);
    assert.ok(await page.locator('#alarmTimeFloat').isVisible());

    await page.keyboard.type('0815');
    await page.keyboard.press('Enter');
    assert.ok(!(await page.locator('#alarmTimeFloat').isVisible()));
    assert.equal(await field.inputValue(), '08:15');
    assert.ok(await isFocused(page, `${alarmRow(0)} >> .alarm-time`));
    await page.click('#saveSettings');
    assert.equal((await readStorage(page)).qingchuan_alarms_v1[0].time, '08:15');
    await page.context().close();
  });
});

describe('welcome guide and tour hold the keyboard', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  const insideOf = (page, id) => page.evaluate((box) => document.getElementById(box).contains(document.activeElement), id);
  const shown = (page, id) => page.locator(`#${id}`).evaluate((el) => el.classList.contains('show'));

  async function tabAround(page, id, presses) {
    for (let i = 0; i < presses; i++) {
      await page.keyboard.press(i % 3 === 2 ? 'Shift+Tab' : 'Tab');
      assert.ok(await insideOf(page, id), `focus still inside #${id} after ${i + 1} presses`);
    }
  }

  it('the guide is a named modal dialog that takes the focus and keeps Tab in its step; Esc skips it on step 1 only', async () => {
    const page = await app.open();
    const dialog = page.getByRole('dialog', { name: '晴川历' });
    assert.equal(await dialog.getAttribute('aria-modal'), 'true');
    assert.ok(await isFocused(page, '.guide-step[data-step="1"] [data-guide-next]'));
    await tabAround(page, 'guideOverlay', 6);

    await page.locator('.guide-step[data-step="1"] [data-guide-next]').focus();
    await page.keyboard.press('Enter');
    assert.ok(await isFocused(page, '#guideName'), 'the next step takes the focus');
    await page.keyboard.press('Shift+Tab');
    assert.ok(await isFocused(page, '.guide-step[data-step="2"] [data-guide-next]'), 'Shift+Tab wraps to the last control');
    await page.keyboard.press('Escape');
    assert.ok(await shown(page, 'guideOverlay'), 'no skipping from step 2');
    assert.deepEqual(await readStorage(page), {});

    await page.locator('.guide-step[data-step="2"] [data-guide-prev]').focus();
    await page.keyboard.press('Enter');
    await page.keyboard.press('Escape');
    assert.ok(!(await shown(page, 'guideOverlay')));
    assert.deepEqual((await readStorage(page)).qingchuan_profile_v1, {}, 'stored as the skip link does');
    assert.ok(await shown(page, 'tourOverlay'), 'the tour follows');
    assert.ok(await isFocused(page, '#tourNext'));
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('the tour is a named modal dialog: Tab stays in its panel, Esc skips it, and the focus returns to "功能引导"', async () => {
    const page = await openSettings(app);
    await page.locator('#tourBtn').focus();
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('dialog', { name: '个人档案' });
    assert.equal(await dialog.getAttribute('aria-modal'), 'true');
    assert.ok(await isFocused(page, '#tourNext'));
    await page.keyboard.press('Enter');
    assert.equal(await page.textContent('#tourTitle'), '作息表');
    await tabAround(page, 'tourOverlay', 5);

    await page.keyboard.press('Escape');
    assert.ok(!(await shown(page, 'tourOverlay')));
    assert.ok(!(await shown(page, 'tourMask')));
    assert.equal(await page.locator('.tour-focus').count(), 0);
    assert.ok(await isFocused(page, '#tourBtn'));
    await page.context().close();
  });

  it('"初次见面" → Esc → the tour → Esc brings the focus back to "初次见面"', async () => {
    const page = await openSettings(app);
    await page.locator('#reGuideBtn').focus();
    await page.keyboard.press('Enter');
    assert.ok(await isFocused(page, '.guide-step[data-step="1"] [data-guide-next]'));
    await page.keyboard.press('Escape');
    assert.ok(await isFocused(page, '#tourNext'));
    await page.keyboard.press('Escape');
    assert.ok(await isFocused(page, '#reGuideBtn'));
    assert.deepEqual((await readStorage(page)).qingchuan_profile_v1, PROFILE, 'a named profile is left as it was');
    await page.context().close();
  });
});

describe('focus ring', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app.close();
  });

  function luminance(rgb) {
    const [r, g, b] = rgb.match(/\d+(\.\d+)?/g).slice(0, 3).map((c) => {
      const v = Number(c) / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  }
  const contrast = (a, b) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };

  const ring = (page) =>
    page.evaluate(() => {
      const el = document.activeElement;
      const style = getComputedStyle(el);
      return {
        tab: el.dataset.tab ?? null,
        visible: el.matches(':focus-visible'),
        style: style.outlineStyle,
        width: parseFloat(style.outlineWidth),
        color: style.outlineColor,
        behind: getComputedStyle(document.querySelector('.app-nav')).backgroundColor,
      };
    });

  for (const theme of ['warm', 'cool', 'hi']) {
    it(`${theme}: Tab onto a navigation button draws a ring of 3 px that stands out 3:1 from the bar; a click draws none`, async () => {
      const page = await app.open({ storage: { qingchuan_profile_v1: PROFILE, undefined: JSON.stringify(theme) } });
      // The header's three theme buttons come first.
      for (let i = 0; i < 4; i++) await page.keyboard.press('Tab');
      const shownRing = await ring(page);
      assert.equal(shownRing.tab, 'today');
      assert.deepEqual([shownRing.visible, shownRing.style, shownRing.width], [true, 'solid', 3]);
      assert.ok(contrast(shownRing.color, shownRing.behind) >= 3, `${shownRing.color} on ${shownRing.behind}`);

      await page.click('.nav-btn[data-tab="check"]');
      const clicked = await ring(page);
      assert.deepEqual([clicked.tab, clicked.visible, clicked.style], ['check', false, 'none']);
      await page.context().close();
    });
  }
});
