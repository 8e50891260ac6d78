// Compares two captures of the window with ImageMagick (a test dependency of
// the project).
import { spawnSync } from 'node:child_process';

/**
 * Whether two captures look the same. A shadow or an antialiased edge may be
 * rasterised a shade or a pixel apart from one paint to the next, so up to
 * one pixel in a thousand may differ by more than 3 %; anything a person
 * would see as a change (a block shown or hidden, text moved) is far more.
 */
export function looksSame(fileA, fileB) {
  const result = spawnSync('compare', ['-metric', 'AE', '-fuzz', '3%', fileA, fileB, 'null:'], { encoding: 'utf8' });
  const differing = Number.parseFloat(result.stderr);
  if (result.status > 1 || !Number.isFinite(differing)) throw new Error(`compare failed: ${result.stderr}`);
  const size = spawnSync('identify', ['-format', '%w %h', fileA], { encoding: 'utf8' }).stdout.split(' ').map(Number);
  return differing <= (size[0] * size[1]) / 1000;
}
