// The installed app: `cmake --install` into a temporary prefix puts the
// executable, the desktop entry, the icons of every hicolor size and the
// AppStream metadata in place, and the app starts from its desktop entry the
// way a desktop's launcher starts it (gio launch), as the installed executable.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, readlinkSync } from 'node:fs';
import { join } from 'node:path';

import { isRunning, makeHome, repoRoot, requirePrerequisites, startDesktop, waitFor } from './lib/host-session.mjs';

const ID = 'com.qingchuan.app';
const SIZES = [16, 24, 32, 48, 64, 128, 256, 512];

function run(command, args, options = {}) {
  const result = spawnSync(command, args, { encoding: 'utf8', ...options });
  if (result.status !== 0) throw new Error(`${command} ${args.join(' ')}: ${result.stderr || result.stdout}`);
  return result.stdout.trim();
}

/** The desktop entry's keys of its main group. */
function desktopEntry(file) {
  const entry = {};
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    const match = line.match(/^([A-Za-z[\]_]+)=(.*)$/);
    if (match) entry[match[1]] = match[2];
  }
  return entry;
}

describe('installed app', () => {
  let home;
  let desktop;
  let prefix;
  before(async () => {
    requirePrerequisites();
    home = makeHome();
    prefix = join(home.root, 'prefix');
    run('cmake', ['--install', join(repoRoot, 'build'), '--prefix', prefix]);
    desktop = await startDesktop(home);
  });
  after(async () => {
    await desktop?.stop();
    home?.remove();
  });

  test('installs the executable, a valid desktop entry, every icon size and valid AppStream metadata', () => {
    assert.ok(existsSync(join(prefix, 'bin', 'qingchuan')));
    const entryFile = join(prefix, 'share', 'applications', `${ID}.desktop`);
    run('desktop-file-validate', [entryFile]);
    const entry = desktopEntry(entryFile);
    assert.deepEqual(
      [entry.Name, entry['Name[zh_CN]'], entry.Icon, entry.Exec, entry.Categories],
      ['晴川历', '晴川历', ID, 'qingchuan', 'Office;Calendar;GTK;'],
    );
    for (const size of SIZES) {
      const icon = join(prefix, 'share', 'icons', 'hicolor', `${size}x${size}`, 'apps', `${ID}.png`);
      assert.equal(run('identify', ['-format', '%wx%h', icon]), `${size}x${size}`, icon);
    }
    run('appstreamcli', ['validate', '--no-net', join(prefix, 'share', 'metainfo', `${ID}.metainfo.xml`)]);
  });

  test('starts from its desktop entry as the installed executable, with the window class the entry names', async () => {
    const env = {
      ...desktop.env,
      PATH: `${join(prefix, 'bin')}:${process.env.PATH}`,
      XDG_DATA_DIRS: `${join(prefix, 'share')}:/usr/share`,
    };
    // The app inherits gio's standard streams; pipes would keep spawnSync
    // waiting until the app ends.
    const launched = spawnSync('gio', ['launch', join(prefix, 'share', 'applications', `${ID}.desktop`)], { env, stdio: 'ignore' });
    assert.equal(launched.status, 0);
    const xdotool = (...args) => spawnSync('xdotool', args, { env, encoding: 'utf8' }).stdout.trim();
    const window = await waitFor('the app window', () => xdotool('search', '--onlyvisible', '--name', '^晴川历$'), 20000, 200);
    const pid = Number(xdotool('getwindowpid', window));
    try {
      assert.equal(readlinkSync(`/proc/${pid}/exe`), join(prefix, 'bin', 'qingchuan'));
      // Docks match the window to its entry (and icon) by this class.
      const wmClass = run('xprop', ['-id', window, 'WM_CLASS'], { env });
      const startupClass = desktopEntry(join(prefix, 'share', 'applications', `${ID}.desktop`)).StartupWMClass;
      assert.ok(wmClass.includes(`"${startupClass}"`), `${wmClass} names no ${startupClass}`);
    } finally {
      process.kill(pid, 'SIGTERM');
      await waitFor('the app to end', () => !isRunning(pid), 10000, 100);
    }
  });
});
