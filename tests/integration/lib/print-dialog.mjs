// Printing on the real host. The page asks the host to run the print job; the
// host opens GTK's print dialog over the window. A test finds the dialog among
// the display's windows, answers it with the keyboard as a person would
// (Return prints, Escape cancels) and waits for the page to put its print
// sheet away again.
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import { waitFor } from './host-session.mjs';
import { looksSame } from '../../lib/screen-compare.mjs';

const PRINT_DIALOG_TITLES = ['Print', '打印'];

function xdotool(env, ...args) {
  return spawnSync('xdotool', args.map(String), { env, encoding: 'utf8' }).stdout.trim();
}

function visibleWindows(env) {
  return xdotool(env, 'search', '--onlyvisible', '--name', '.').split('\n').filter(Boolean);
}

function hostWindow(env, session) {
  return xdotool(env, 'search', '--onlyvisible', '--pid', session.hostPid).split('\n').filter(Boolean)[0];
}

/** Captures the host's window below its header; waits until two captures in a row agree. */
async function settledCapture(env, session, file) {
  const top = await session.execute('return Math.ceil(document.querySelector(".app-header").getBoundingClientRect().bottom)');
  const size = await session.execute('return [innerWidth, innerHeight]');
  const crop = `${size[0]}x${size[1] - top}+0+${top}`;
  const win = hostWindow(env, session);
  const previous = `${file}.previous.png`;
  spawnSync('import', ['-window', win, '-crop', crop, '+repage', previous], { env });
  await waitFor('the window to settle', async () => {
    await delay(300);
    spawnSync('import', ['-window', win, '-crop', crop, '+repage', file], { env });
    const same = looksSame(previous, file);
    spawnSync('cp', [file, previous]);
    return same;
  }, 15000, 0);
  return file;
}

const isPrinting = (session) => session.execute('return document.body.classList.contains("printing-module")');

/**
 * Clicks `selector` (a print button), answers the print dialog with `key`
 * ('Return' prints, 'Escape' cancels) and waits until the page has put its
 * sheet away. Returns { opened, closed, unchanged, sheetWhileOpen }:
 * `unchanged` compares the window before the click and after the dialog,
 * `sheetWhileOpen` tells whether the page kept its print sheet up meanwhile.
 */
export async function printThroughDialog({ session, env, scratch, click }, selector, key = 'Escape') {
  // The button in view and nothing focused, so the two captures differ only
  // by what printing leaves behind. A card below the view is laid out just
  // after the frame that shows its tab: until then it cannot be scrolled to.
  await waitFor('the button to be laid out', () => session.execute('return document.querySelector(arguments[0]).getClientRects().length > 0', selector));
  await session.execute(`document.activeElement?.blur();
    document.querySelector(arguments[0]).scrollIntoView({ block: 'center' });`, selector);
  const before = await settledCapture(env, session, join(scratch, 'before-print.png'));
  const main = hostWindow(env, session);
  await click(selector);
  const dialog = await waitFor('the print dialog', () => visibleWindows(env).find((w) => w !== main), 15000, 200)
    .catch(() => null);
  const title = dialog ? xdotool(env, 'getwindowname', dialog) : null;
  const sheetWhileOpen = await isPrinting(session);
  let closed = false;
  if (dialog) {
    xdotool(env, 'windowfocus', '--sync', dialog);
    xdotool(env, 'key', '--clearmodifiers', key);
    closed = await waitFor('the print dialog to close', () => !visibleWindows(env).includes(dialog), 10000, 200)
      .catch(() => false);
  }
  await waitFor('the page to put its print sheet away', async () => !(await isPrinting(session)), 30000, 100);
  const after = await settledCapture(env, session, join(scratch, 'after-print.png'));
  return { opened: PRINT_DIALOG_TITLES.includes(title), closed, unchanged: looksSame(before, after), sheetWhileOpen };
}
