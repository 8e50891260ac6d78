// Disks as they can be on a family's computer: a small file system filled to
// the last byte, and a profile owned by someone else. Mounting needs root (or
// sudo without a password, as CI machines have); the host then runs as an
// unprivileged user, for whom mode bits count (root would pass them by).
import { spawnSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

const asRoot = (command, args) => {
  const run = process.getuid() === 0 ? spawnSync(command, args, { encoding: 'utf8' })
    : spawnSync('sudo', ['-n', command, ...args], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`${command} ${args.join(' ')} failed (root or passwordless sudo is needed): ${run.stderr}`);
  return run;
};

/** A tmpfs of `size` (e.g. '2m') mounted at `dir`; `fill()` leaves no byte free, `empty()` frees it, `unmount()`. */
export function smallDisk(dir, size) {
  mkdirSync(dir, { recursive: true });
  asRoot('mount', ['-t', 'tmpfs', '-o', `size=${size},mode=0777`, 'tmpfs', dir]);
  const filler = join(dir, 'filler');
  return {
    fill() {
      // dd stops at the end of the disk with "No space left on device".
      spawnSync('dd', ['if=/dev/zero', `of=${filler}`, 'bs=4k'], { encoding: 'utf8' });
      const free = Number(spawnSync('df', ['--output=avail', '-B1', dir], { encoding: 'utf8' }).stdout.split('\n')[1]);
      if (free > 4096) throw new Error(`the disk still has ${free} bytes free`);
    },
    empty() {
      spawnSync('rm', ['-f', filler]);
    },
    unmount() {
      asRoot('umount', ['-l', dir]);
    },
  };
}

/** The unprivileged user the host runs as, and the wrapper that makes it so. */
export const NOBODY = { uid: 65534, gid: 65534 };
export const AS_NOBODY = {
  binary: '/usr/bin/setpriv',
  args: [`--reuid=${NOBODY.uid}`, `--regid=${NOBODY.gid}`, '--clear-groups', '--'],
};

/** Hands a folder tree to the unprivileged user. */
export function giveToNobody(dir) {
  asRoot('chown', ['-R', `${NOBODY.uid}:${NOBODY.gid}`, dir]);
  asRoot('chmod', ['755', dir]);
}
