// Typing into the real window in a Chinese locale. GTK would serve the web
// view with its XIM input module there, which stops WebKit from painting the
// view as soon as a text field has the focus; the host picks another module.
// Checked without an input-method framework, with IBus running, and in both
// acceleration modes: the typed text must show in the field's pixels and,
// saved through the page, reach storage.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { join } from 'node:path';

import {
  HostSession, makeHome, requirePrerequisites, startDesktop, stopProcess, waitFor,
} from './lib/host-session.mjs';
import { captureHostArea } from './lib/window-states.mjs';
import { looksSame } from '../lib/screen-compare.mjs';

const CHINESE = { LANG: 'zh_CN.UTF-8', LC_ALL: 'zh_CN.UTF-8' };

function requireChineseLocale() {
  const locales = spawnSync('locale', ['-a'], { encoding: 'utf8' }).stdout;
  if (!/^zh_CN\.utf8$/im.test(locales)) throw new Error('the zh_CN.UTF-8 locale is missing (scripts/setup generates it)');
}

function x(env, command, ...args) {
  return spawnSync(command, args.map(String), { env, encoding: 'utf8' }).stdout.trim();
}

// What the tests type with real key events: a name, and a row's text.
const TYPED_NAME = '晴川小雨abc';
const TYPED_ROW = '读完一本书';

/**
 * Gives each character a key of its own on the test display, before any
 * window opens. xdotool types a character its keyboard layout lacks by
 * mapping it to a spare key for the moment of its press, and the host reads
 * the key's meaning when it gets to the press: a busy host given 60 ms between
 * keys read "晴雨雨雨" for "晴川小雨", and a run at 200 ms under load lost the
 * first character. A character on a key of its own is pressed with the
 * keyboard as it is.
 */
function giveKeysTo(env, characters) {
  const keymap = spawnSync('xmodmap', ['-pke'], { env, encoding: 'utf8' });
  if (keymap.status !== 0) throw new Error(`xmodmap -pke: ${keymap.error?.message ?? keymap.stderr} (scripts/setup installs x11-xserver-utils)`);
  const unused = keymap.stdout.split('\n').flatMap((line) => /^keycode\s+(\d+) =\s*$/.exec(line)?.[1] ?? []);
  // The test display's keyboard has the ASCII characters already.
  const wanted = [...new Set(characters)].filter((character) => character.codePointAt(0) > 0x7f);
  if (unused.length < wanted.length) throw new Error(`the test display has ${unused.length} unused keys, ${wanted.length} wanted`);
  const keys = wanted.flatMap((character, i) => ['-e', `keycode ${unused[i]} = U${character.codePointAt(0).toString(16).toUpperCase()}`]);
  const mapped = spawnSync('xmodmap', keys, { env, encoding: 'utf8' });
  if (mapped.status !== 0) throw new Error(`xmodmap: ${mapped.stderr}`);
}

/**
 * Gives the host's window the keyboard focus, and waits until its page has
 * it: a key pressed before then may go nowhere.
 */
async function focusWindow(env, host) {
  const win = x(env, 'xdotool', 'search', '--onlyvisible', '--pid', host.hostPid).split('\n').pop();
  x(env, 'xdotool', 'windowfocus', '--sync', win);
  await waitFor('the page to have the keyboard focus', () => host.execute('return document.hasFocus()'));
}

/**
 * Opens the settings tab and waits for its cards below the view, which are
 * laid out just after the frame that shows it.
 */
async function openSettings(host) {
  await host.execute('document.querySelector(\'.nav-btn[data-tab="settings"]\').click()');
  await waitFor('the settings cards to be laid out', async () => !(await host.execute('return Boolean(document.querySelector(".drawn-later"))')));
}

/** Types text into the focused field of the host's window with real key events. */
async function typeWithKeys(env, host, selector, text) {
  x(env, 'xdotool', 'type', '--delay', '200', text);
  let value;
  await waitFor(`${JSON.stringify(text)} typed`, async () => {
    value = await host.execute('return document.querySelector(arguments[0]).value', selector);
    return value === text;
  }).catch((error) => assert.fail(`${error.message}: the field holds ${JSON.stringify(value)}`));
}

/** Captures the part of the host's window that shows the element. */
async function captureField(desktop, host, selector, file) {
  const r = await host.execute(`const r = document.querySelector(arguments[0]).getBoundingClientRect();
    return { x: Math.round(r.x), y: Math.round(r.y), w: Math.round(r.width), h: Math.round(r.height) };`, selector);
  return captureHostArea(desktop, host.hostPid, r, file);
}

describe('text input in a Chinese locale', () => {
  let home;
  let desktop;

  before(async () => {
    requirePrerequisites();
    requireChineseLocale();
    home = makeHome();
    desktop = await startDesktop(home);
    giveKeysTo(desktop.env, TYPED_NAME + TYPED_ROW);
  });

  after(async () => {
    await desktop?.stop();
    home?.remove();
  });

  // Types into the profile card's name field with real key events and saves
  // it with the card's button.
  async function typeAndSave(env, args, typed, label) {
    const host = await HostSession.start({ ...desktop, env }, { args });
    try {
      await host.execute(`localStorage.setItem('qingchuan_profile_v1', JSON.stringify({ name: '家长' }));`);
      await host.command('POST', '/refresh', {});
      await host.waitForPage();
      await host.execute(`document.querySelector('.nav-btn[data-tab="settings"]').click();
        const field = document.querySelector('[data-pf="name"]');
        field.value = '';
        field.scrollIntoView({ block: 'center' });`);
      const field = Object.values(await host.command('POST', '/element', { using: 'css selector', value: '[data-pf="name"]' }))[0];
      await host.command('POST', `/element/${field}/click`, {});
      await waitFor('the field to have the focus', () => host.execute('return document.activeElement?.dataset.pf === "name"'));
      const before = await captureField(desktop, host, '[data-pf="name"]', join(home.root, `${label}-before.png`));

      // Real key events through the X server, to the focused window.
      await focusWindow(env, host);
      await typeWithKeys(env, host, '[data-pf="name"]', typed);
      const typedShot = join(home.root, `${label}-typed.png`);
      await waitFor('the field to be painted with the text', async () => !looksSame(before, await captureField(desktop, host, '[data-pf="name"]', typedShot)), 10000, 200);

      await host.execute('document.getElementById("saveProfile").click()');
      const stored = await host.execute('return JSON.parse(localStorage.getItem("qingchuan_profile_v1")).name');
      assert.equal(stored, typed);
    } finally {
      await host.quit();
    }
  }

  for (const acceleration of ['off', 'on']) {
    test(`no input-method framework, hardware acceleration ${acceleration}: the text shows and is stored`, async () => {
      await typeAndSave({ ...desktop.env, ...CHINESE }, [`--hardware-acceleration=${acceleration}`], TYPED_NAME, `plain-${acceleration}`);
    });
  }

  // WebKitGTK's own time field turned a typed 0730 into 23:00. The row keeps
  // its element when the editors are drawn again unless its fields show
  // something else than it was drawn with, as the picker's time does.
  test('times typed as digits into the time picker read as 07:30, and 撤销 puts the stored time back', async () => {
    const env = { ...desktop.env, ...CHINESE };
    const host = await HostSession.start({ ...desktop, env });
    const click = async (selector) => {
      const element = Object.values(await host.command('POST', '/element', { using: 'css selector', value: selector }))[0];
      await host.command('POST', `/element/${element}/click`, {});
    };
    try {
      await host.execute(`localStorage.setItem('qingchuan_profile_v1', JSON.stringify({ name: '小雨' }));
        localStorage.setItem('qingchuan_schedule_v1', JSON.stringify([{ time: '06:00-06:30', content: '起床', emoji: '🌅', type: '休息', day: '每天' }]));`);
      await host.command('POST', '/refresh', {});
      await host.waitForPage();
      await openSettings(host);
      await click('#setSchedule .s-time');
      await click('#timePickFloat .tp-start');
      await focusWindow(env, host);
      x(env, 'xdotool', 'key', 'ctrl+a');
      x(env, 'xdotool', 'type', '--delay', '60', '0730');
      x(env, 'xdotool', 'key', 'Tab');
      x(env, 'xdotool', 'key', 'ctrl+a');
      x(env, 'xdotool', 'type', '--delay', '60', '800');
      await waitFor('the end time typed', async () => (await host.execute('return document.querySelector("#timePickFloat .tp-end").value')) === '800');
      await click('#timePickFloat .tp-ok');
      assert.equal(await host.execute('return document.querySelector("#setSchedule .s-time").value'), '07:30-08:00');
      await click('#resetSettings');
      await host.command('POST', '/alert/accept', {});
      assert.equal(await host.execute('return document.querySelector("#setSchedule .s-time").value'), '06:00-06:30');
    } finally {
      await host.quit();
    }
  });

  // A long editor draws only the rows near the view. WebKit sends no change
  // for a field taken out of the page, so a row scrolled away while its field
  // holds typing must have it committed first.
  test('typing in a row of a long list that is then scrolled out of view is kept and saved', async () => {
    const env = { ...desktop.env, ...CHINESE };
    const host = await HostSession.start({ ...desktop, env });
    const field = '#setMilestones [data-mfield="name"][data-idx="70"]';
    try {
      const milestones = Array.from({ length: 80 }, (_, i) => ({ date: '2026-09-01', name: `目标${i}` }));
      await host.execute(`localStorage.setItem('qingchuan_profile_v1', JSON.stringify({ name: '小雨' }));
        localStorage.setItem('qingchuan_shortterm_v1', JSON.stringify(arguments[0]));`, milestones);
      await host.command('POST', '/refresh', {});
      await host.waitForPage();
      await openSettings(host);
      await host.execute(`const box = document.getElementById('setMilestones');
        const pitch = box.firstElementChild.getBoundingClientRect().height + parseFloat(getComputedStyle(box).rowGap);
        window.scrollTo(0, box.getBoundingClientRect().top + scrollY + 70 * pitch - innerHeight / 2);`);
      await waitFor('the row to be drawn', () => host.execute('return !!document.querySelector(arguments[0])', field));
      const element = Object.values(await host.command('POST', '/element', { using: 'css selector', value: field }))[0];
      await host.command('POST', `/element/${element}/click`, {});
      await focusWindow(env, host);
      await host.execute('document.querySelector(arguments[0]).value = ""', field);
      await typeWithKeys(env, host, field, TYPED_ROW);

      await host.execute('window.scrollTo(0, 0)');
      await waitFor('the row to go', () => host.execute('return !document.querySelector(arguments[0])', field));
      await host.execute('document.getElementById("saveSettings").click()');
      const stored = await host.execute('return JSON.parse(localStorage.getItem("qingchuan_shortterm_v1"))');
      milestones[70].name = TYPED_ROW;
      assert.deepEqual(stored, milestones);
    } finally {
      await host.quit();
    }
  });

  test('with IBus running: the text shows and is stored', async () => {
    const env = { ...desktop.env, ...CHINESE, XMODIFIERS: '@im=ibus' };
    const ibus = spawn('ibus-daemon', ['--xim', '--replace', '--panel=disable'], { env, stdio: 'ignore' });
    try {
      await waitFor('IBus to be on the bus', () => spawnSync('ibus', ['address'], { env, encoding: 'utf8' }).stdout.startsWith('unix:'), 15000, 200);
      await typeAndSave(env, [], TYPED_NAME, 'ibus');
    } finally {
      await stopProcess(ibus);
    }
  });
});
