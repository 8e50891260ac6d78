// Builds the page into ui/dist: one minified module script and one style sheet
// with content-hashed names, the document pointing at them, and the static
// assets (manifest, offline worker, favicon, icons). ui/dist is exactly what the
// desktop host embeds and what a plain static server can serve.
import { build } from 'esbuild';
import { cp, mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const ui = path.join(root, 'ui');
// `--out DIR` builds elsewhere (the build's own test compares two builds).
const outFlag = process.argv.indexOf('--out');
const dist = outFlag > 0 ? path.resolve(process.argv[outFlag + 1]) : path.join(ui, 'dist');

async function bundle(entry, extra = {}) {
  const result = await build({
    entryPoints: { index: entry },
    bundle: true,
    minify: true,
    write: false,
    outdir: path.join(dist, 'assets'),
    entryNames: '[name]-[hash]',
    legalComments: 'none',
    charset: 'utf8',
    logLevel: 'warning',
    ...extra,
  });
  const [file] = result.outputFiles;
  await writeFile(file.path, file.contents);
  return './assets/' + path.basename(file.path);
}

await rm(dist, { recursive: true, force: true });
await mkdir(path.join(dist, 'assets', 'icons'), { recursive: true });

const script = await bundle(path.join(ui, 'src', 'main.js'), { format: 'esm', target: ['chrome109', 'safari16'] });
const sheet = await bundle(path.join(ui, 'style.css'), { loader: { '.css': 'css' }, target: ['chrome109', 'safari16'] });

const page = (await readFile(path.join(ui, 'index.html'), 'utf8'))
  .replace('<link rel="stylesheet" href="./style.css">', `<link rel="stylesheet" href="${sheet}">`)
  .replace('<script type="module" src="./src/main.js"></script>', `<script type="module" src="${script}"></script>`);
if (page.includes('./src/main.js') || page.includes('href="./style.css"')) {
  throw new Error('index.html no longer holds the script and style sheet placeholders');
}
await writeFile(path.join(dist, 'index.html'), page);

const publicDir = path.join(ui, 'public');
if (existsSync(publicDir)) await cp(publicDir, dist, { recursive: true });
const icons = path.join(ui, 'assets', 'icons');
if (existsSync(icons)) {
  for (const name of await readdir(icons)) {
    if (name.endsWith('.png')) await cp(path.join(icons, name), path.join(dist, 'assets', 'icons', name));
  }
}

const list = [];
async function walk(dir) {
  for (const entry of await readdir(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) await walk(full);
    else list.push(path.relative(dist, full));
  }
}
await walk(dist);
console.log(`${path.relative(root, dist) || dist}: ${list.length} files`);
