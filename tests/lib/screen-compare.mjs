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

function measure(metric, fileA, fileB, extra = []) {
  const result = spawnSync('compare', ['-metric', metric, ...extra, fileA, fileB, 'null:'], { encoding: 'utf8' });
  if (result.status > 1) throw new Error(`compare failed: ${result.stderr}`);
  return result.stderr;
}

/**
 * How two captures of the same size differ: `peak`, the largest difference of
 * a colour channel in steps of 0–255, `differing`, how many pixels differ at
 * all, and `over`, how many differ by more than `levels` steps, of `total`.
 */
export function differences(fileA, fileB, levels) {
  const peak = Math.round(Number.parseFloat(/\(([\d.e-]+)\)/.exec(measure('PAE', fileA, fileB))?.[1] ?? 'NaN') * 255);
  const differing = Number.parseFloat(measure('AE', fileA, fileB));
  const over = Number.parseFloat(measure('AE', fileA, fileB, ['-fuzz', `${(levels / 255) * 100 + 0.01}%`]));
  const [width, height] = spawnSync('identify', ['-format', '%w %h', fileA], { encoding: 'utf8' }).stdout.split(' ').map(Number);
  if (![peak, differing, over].every(Number.isFinite)) throw new Error(`compare gave no figure for ${fileA} and ${fileB}`);
  return { peak, differing, over, total: width * height };
}
