// Printing on the real host. WebKit ignores window.print() in a view that
// WebDriver controls, so the print dialog can only be seen in a plain start of
// the app. The positions to click are measured through WebDriver first, in
// the same window size and scroll position; then the app is started without
// automation and driven with the mouse and keyboard (xdotool) like a person
// would: open the tab, scroll to the bottom, click, close the dialog with Esc.
import { spawn, spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import { hostBinary, stopProcess, waitFor } from './host-session.mjs';
import { looksSame } from '../../lib/screen-compare.mjs';

// Tall enough for a button at the bottom of a tab to sit below the header.
const WIDTH = 1024;
const HEIGHT = 880;
const PRINT_DIALOG_TITLES = ['Print', '打印'];

function xdotool(desktop, ...args) {
  return spawnSync('xdotool', args.map(String), { env: desktop.env, encoding: 'utf8' }).stdout.trim();
}

function visibleWindows(desktop) {
  return xdotool(desktop, 'search', '--onlyvisible', '--name', '.').split('\n').filter(Boolean);
}

function appWindow(desktop) {
  return xdotool(desktop, 'search', '--onlyvisible', '--name', '^晴川历$').split('\n').filter(Boolean)[0];
}

/** Where things are on the active tab scrolled to its bottom, in window pixels. */
function measure(host, selector) {
  return host.execute(`
    for (const el of [document.scrollingElement, document.querySelector('.app-main')]) el.scrollTop = el.scrollHeight;
    const centre = (el) => { const r = el.getBoundingClientRect(); return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) }; };
    const tab = document.querySelector('.nav-btn.active')?.dataset.tab;
    const nav = document.querySelector('.nav-btn[data-tab="' + tab + '"]');
    const header = Math.ceil(document.querySelector('.app-header').getBoundingClientRect().bottom);
    return { tab, nav: centre(nav), target: centre(document.querySelector(arguments[0])), header,
      // A spot in the navigation column below its buttons.
      rest: { x: centre(nav).x, y: innerHeight - 4 } };`, selector);
}

/** Captures the window below the header; waits until two captures in a row agree. */
async function settledCapture(desktop, win, area, file) {
  const crop = `${area.width}x${area.height}+0+${area.top}`;
  const previous = `${file}.previous.png`;
  spawnSync('import', ['-window', win, '-crop', crop, '+repage', previous], { env: desktop.env });
  await waitFor('the window to settle', async () => {
    await delay(300);
    spawnSync('import', ['-window', win, '-crop', crop, '+repage', file], { env: desktop.env });
    const same = looksSame(previous, file);
    spawnSync('cp', [file, previous]);
    return same;
  }, 15000, 0);
  return file;
}

/**
 * Clicks `selector` on the active tab of the journey's host in a plain start
 * of the app, closes the print dialog that opens, and restarts the host under
 * WebDriver. Returns { opened, closed, unchanged } (see tests/journeys/journey.mjs).
 */
export async function printThroughDialog(journey, selector) {
  const { desktop } = journey;
  const sized = appWindow(desktop);
  xdotool(desktop, 'windowsize', sized, WIDTH, HEIGHT);
  await waitFor('the window to take its new size', async () => (await journey.host.execute('return innerHeight')) === HEIGHT);
  const at = await measure(journey.host, selector);
  await journey.host.close();
  journey.host = null;

  const plain = spawn(hostBinary, [], { env: desktop.env, stdio: 'ignore' });
  try {
    const win = await waitFor('the app window', () => appWindow(desktop), 20000, 200);
    xdotool(desktop, 'windowsize', win, WIDTH, HEIGHT);
    const area = { top: at.header, width: WIDTH, height: HEIGHT - at.header };
    await settledCapture(desktop, win, area, join(journey.home.root, 'loaded.png'));

    const click = ({ x, y }) => xdotool(desktop, 'mousemove', x, y, 'click', 1);
    if (at.tab !== 'today') click(at.nav);
    // The wheel turned well past the end leaves the tab at its bottom.
    xdotool(desktop, 'mousemove', WIDTH / 2, HEIGHT / 2, 'click', '--repeat', 80, '--delay', 5, 5);
    // A click where nothing is leaves no button focused or hovered.
    click(at.rest);
    const before = await settledCapture(desktop, win, area, join(journey.home.root, 'before-print.png'));

    click(at.target);
    xdotool(desktop, 'mousemove', at.rest.x, at.rest.y);
    const dialog = await waitFor('the print dialog', () => visibleWindows(desktop).find((w) => w !== win), 15000, 200)
      .catch(() => null);
    const title = dialog ? xdotool(desktop, 'getwindowname', dialog) : null;
    let closed = false;
    if (dialog) {
      xdotool(desktop, 'key', '--clearmodifiers', 'Escape');
      closed = await waitFor('the print dialog to close', () => !visibleWindows(desktop).includes(dialog), 10000, 200)
        .catch(() => false);
    }
    click(at.rest);
    const after = await settledCapture(desktop, win, area, join(journey.home.root, 'after-print.png'));
    return {
      opened: PRINT_DIALOG_TITLES.includes(title),
      closed,
      unchanged: looksSame(before, after),
    };
  } finally {
    await stopProcess(plain);
    await journey.start();
  }
}
