// Builds the page into ui/dist: one minified module script and one style sheet
// with content-hashed names, the document pointing at them, and the static
// assets (manifest, offline worker, favicon, icons). ui/dist is exactly what the
// desktop host embeds and what a plain static server can serve.
import { build } from 'esbuild';
import { cp, mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import config from '../build-config.json' with { type: 'json' };
import { cardShadowPng } from './card-shadow.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const ui = path.join(root, 'ui');
// `--out DIR` builds elsewhere (the build's own test compares two builds).
const outFlag = process.argv.indexOf('--out');
const dist = outFlag > 0 ? path.resolve(process.argv[outFlag + 1]) : path.join(ui, 'dist');

// The policy of build-config.json with the update service's origin written in.
// The desktop host fills the same template for the header it sends with every
// file, and its tests check that the two agree.
function contentSecurityPolicy() {
  const origin = config.updateServiceOrigin;
  if (new URL(origin).origin !== origin) throw new Error(`updateServiceOrigin is not a bare origin: ${origin}`);
  const policy = config.contentSecurityPolicy.replaceAll('{updateServiceOrigin}', origin);
  if (policy === config.contentSecurityPolicy) throw new Error('contentSecurityPolicy has no place for {updateServiceOrigin}');
  // Written into an attribute as it is, so it must not need escaping there.
  if (/["&<>]/.test(policy)) throw new Error('contentSecurityPolicy holds a character that needs escaping in markup');
  return policy;
}

async function bundle(entry, extra = {}) {
  const result = await build({
    entryPoints: { index: entry },
    bundle: true,
    minify: true,
    write: false,
    outdir: path.join(dist, 'assets'),
    entryNames: '[name]-[hash]',
    assetNames: '[name]-[hash]',
    legalComments: 'none',
    charset: 'utf8',
    metafile: true,
    logLevel: 'warning',
    ...extra,
  });
  for (const file of result.outputFiles) await writeFile(file.path, file.contents);
  // The entry's own output; the files it refers to (the shadow picture) come beside it.
  const [main] = Object.entries(result.metafile.outputs).filter(([, output]) => output.entryPoint);
  return './assets/' + path.basename(main[0]);
}

// The style sheet's `url(card-shadow.png)`: the picture worked out from the
// shadow's numbers at each build, written beside the sheet with a hashed name.
const cardShadow = {
  name: 'card-shadow',
  setup(builder) {
    builder.onResolve({ filter: /^card-shadow\.png$/ }, (args) => ({ path: args.path, namespace: 'card-shadow' }));
    builder.onLoad({ filter: /.*/, namespace: 'card-shadow' }, () => ({ contents: cardShadowPng(), loader: 'file' }));
  },
};

await rm(dist, { recursive: true, force: true });
await mkdir(path.join(dist, 'assets', 'icons'), { recursive: true });

const script = await bundle(path.join(ui, 'src', 'main.js'), { format: 'esm', target: ['chrome109', 'safari16'] });
const sheet = await bundle(path.join(ui, 'style.css'), { loader: { '.css': 'css' }, plugins: [cardShadow], target: ['chrome109', 'safari16'] });

const policy = contentSecurityPolicy();
const page = (await readFile(path.join(ui, 'index.html'), 'utf8'))
  .replace('<link rel="stylesheet" href="./style.css">', `<link rel="stylesheet" href="${sheet}">`)
  .replace('<script type="module" src="./src/main.js"></script>', `<script type="module" src="${script}"></script>`)
  .replace('content="{contentSecurityPolicy}"', `content="${policy}"`);
if (page.includes('./src/main.js') || page.includes('href="./style.css"')) {
  throw new Error('index.html no longer holds the script and style sheet placeholders');
}
if (!page.includes(`<meta http-equiv="Content-Security-Policy" content="${policy}">`)) {
  throw new Error('index.html no longer holds the content security policy placeholder');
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
