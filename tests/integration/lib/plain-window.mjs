// The real window started without automation, driven with the mouse and the
// keyboard (xdotool) as a person would. Some of the host's behaviour exists
// only there: WebDriver can answer WebKit's own script dialogs alone, so a
// window it drives keeps them. Where to click is measured through WebDriver
// first, in the same window size and scroll position.
import { spawn, spawnSync } from 'node:child_process';

import { setTimeout as delay } from 'node:timers/promises';

import { hostBinary, stopProcess, waitFor } from './host-session.mjs';
import { looksSame } from '../../lib/screen-compare.mjs';

// Tall enough for a button at the bottom of a tab to sit below the header.
export const WIDTH = 1024;
export const HEIGHT = 880;

export function xdotool(desktop, ...args) {
  return spawnSync('xdotool', args.map(String), { env: desktop.env, encoding: 'utf8' }).stdout.trim();
}

export function visibleWindows(desktop) {
  return xdotool(desktop, 'search', '--onlyvisible', '--name', '.').split('\n').filter(Boolean);
}

/** { x, y, width, height } of a window on the screen. */
export function geometry(desktop, win) {
  const out = xdotool(desktop, 'getwindowgeometry', '--shell', win);
  const value = (key) => Number(out.match(new RegExp(`^${key}=(\\d+)`, 'm'))?.[1]);
  return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
}

/**
 * Where things are on the active tab scrolled to its bottom, in window pixels:
 * the tab's navigation button, the target's centre and a spot below the
 * navigation buttons where a click touches nothing. The window is sized first.
 */
export async function measureAtBottom(session, desktop, selector) {
  const win = xdotool(desktop, 'search', '--onlyvisible', '--pid', session.hostPid).split('\n').filter(Boolean)[0];
  xdotool(desktop, 'windowsize', win, WIDTH, HEIGHT);
  await waitFor('the window to take its new size', async () => (await session.execute('return innerHeight')) === HEIGHT);
  return session.execute(`
    document.scrollingElement.scrollTop = document.scrollingElement.scrollHeight;
    const centre = (el) => { const r = el.getBoundingClientRect(); return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) }; };
    const tab = document.querySelector('.nav-btn.active')?.dataset.tab;
    const nav = document.querySelector('.nav-btn[data-tab="' + tab + '"]');
    return { tab, nav: centre(nav), target: centre(document.querySelector(arguments[0])),
      header: Math.ceil(document.querySelector('.app-header').getBoundingClientRect().bottom),
      rest: { x: centre(nav).x, y: innerHeight - 4 } };`, selector);
}

/** Starts the host without automation; resolves with { process, win, click, stop }. */
export async function startPlain(desktop, args = []) {
  const child = spawn(hostBinary, args, { env: desktop.env, stdio: 'ignore' });
  try {
    const win = await waitFor('the app window', () => xdotool(desktop, 'search', '--onlyvisible', '--pid', child.pid)
      .split('\n').filter(Boolean)[0], 60000, 200);
    xdotool(desktop, 'windowsize', win, WIDTH, HEIGHT);
    return {
      process: child,
      win,
      /** Clicks at window coordinates. */
      click({ x, y }) {
        xdotool(desktop, 'mousemove', '--window', win, x, y, 'click', 1);
      },
      /** Opens the measured tab and turns the wheel well past its end. */
      scrollToBottomOf(measured) {
        if (measured.tab !== 'today') this.click(measured.nav);
        xdotool(desktop, 'mousemove', '--window', win, WIDTH / 2, HEIGHT / 2, 'click', '--repeat', 80, '--delay', 5, 5);
      },
      /** Waits until the window below the header stops changing (the header's clock ticks). */
      async settle(measured, file) {
        const crop = `${WIDTH}x${HEIGHT - measured.header}+0+${measured.header}`;
        const capture = (to) => spawnSync('import', ['-window', win, '-crop', crop, '+repage', to], { env: desktop.env });
        capture(`${file}.previous.png`);
        await waitFor('the window to settle', async () => {
          await delay(300);
          capture(file);
          const same = looksSame(`${file}.previous.png`, file);
          spawnSync('cp', [file, `${file}.previous.png`]);
          return same;
        }, 20000, 0);
      },
      stop: () => stopProcess(child),
    };
  } catch (error) {
    await stopProcess(child);
    throw error;
  }
}
