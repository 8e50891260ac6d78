// Compares two captures of the window with ImageMagick (a test dependency of
// the project). Pixels a shade apart are the same: shadows and antialiasing
// may be rasterised a little differently from one paint to the next.
import { spawnSync } from 'node:child_process';

/** The number of pixels that differ by more than 3 % between two image files. */
export function differingPixels(fileA, fileB) {
  const result = spawnSync('compare', ['-metric', 'AE', '-fuzz', '3%', fileA, fileB, 'null:'], { encoding: 'utf8' });
  const count = Number.parseFloat(result.stderr);
  if (result.status > 1 || !Number.isFinite(count)) throw new Error(`compare failed: ${result.stderr}`);
  return count;
}
