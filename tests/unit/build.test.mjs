// The page build must be reproducible: the desktop host embeds its output, so two
// builds of the same sources must give the same files, byte for byte.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createHash } from 'node:crypto';

const script = new URL('../../scripts/build-ui.mjs', import.meta.url).pathname;

function buildInto(dir) {
  execFileSync(process.execPath, [script, '--out', dir], { stdio: 'pipe' });
  const files = {};
  (function walk(d) {
    for (const name of readdirSync(d)) {
      const full = path.join(d, name);
      if (statSync(full).isDirectory()) walk(full);
      else files[path.relative(dir, full)] = createHash('sha256').update(readFileSync(full)).digest('hex');
    }
  })(dir);
  return files;
}

describe('page build', () => {
  it('two builds give the same files with the same bytes', () => {
    const base = mkdtempSync(path.join(tmpdir(), 'qingchuan-build-'));
    try {
      const first = buildInto(path.join(base, 'a'));
      const second = buildInto(path.join(base, 'b'));
      assert.deepEqual(second, first);
      const names = Object.keys(first);
      for (const required of ['index.html', 'manifest.json', 'sw.js', 'favicon.ico', 'assets/icons/icon-192.png', 'assets/icons/logo.png']) {
        assert.ok(names.includes(required), `${required} is part of the build`);
      }
      assert.equal(names.filter((n) => /^assets\/index-[\w-]+\.js$/.test(n)).length, 1, 'one hashed script');
      assert.equal(names.filter((n) => /^assets\/index-[\w-]+\.css$/.test(n)).length, 1, 'one hashed style sheet');
      const page = readFileSync(path.join(base, 'a', 'index.html'), 'utf8');
      for (const n of names.filter((n) => /^assets\/index-/.test(n))) assert.ok(page.includes('./' + n), `index.html links ${n}`);
    } finally {
      rmSync(base, { recursive: true, force: true });
    }
  });
});
