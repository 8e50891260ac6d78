// The page's transferred size: the built document, its one script and its one
// style sheet in ui/dist, as bytes on disk and gzip-compressed.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

export const DIST = new URL('../../ui/dist/', import.meta.url).pathname;

/** [{ name, bytes, gzip }] for the script, the style sheet and the document. */
export function pageTransferSizes(dist = DIST) {
  return readdirSync(path.join(dist, 'assets'))
    .filter((name) => /^index-.*\.(js|css)$/.test(name))
    .sort((a, b) => (a.endsWith('.js') ? -1 : 1) - (b.endsWith('.js') ? -1 : 1))
    .map((name) => path.join('assets', name))
    .concat('index.html')
    .map((name) => {
      const bytes = readFileSync(path.join(dist, name));
      return { name, bytes: bytes.length, gzip: gzipSync(bytes).length };
    });
}

/** Prints the sizes as a table with a total line. */
export function printPageTransfer(sizes = pageTransferSizes()) {
  console.log('page transfer (bytes, gzip)');
  for (const { name, bytes, gzip } of sizes) console.log(`${name.padEnd(34)} ${String(bytes).padStart(8)} ${String(gzip).padStart(8)}`);
  const total = sizes.reduce((sum, s) => sum + s.bytes, 0);
  const gzip = sizes.reduce((sum, s) => sum + s.gzip, 0);
  console.log(`${'total'.padEnd(34)} ${String(total).padStart(8)} ${String(gzip).padStart(8)}`);
}
