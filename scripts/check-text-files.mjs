// Checks every tracked text file against .editorconfig, read by the
// EditorConfig tool itself: UTF-8 without a byte-order mark, LF line ends, a
// final newline, no blanks at line ends and indentation by spaces, wherever
// the file's sections ask for them. Files with a NUL byte are binary and
// passed over. Prints each problem with its file and line; exits 1 if any.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
// Enough files per call of the tool to be quick, few enough for any command line.
const BATCH = 200;

/** The tracked files, relative to the repository root. */
function trackedFiles() {
  return execFileSync('git', ['ls-files', '-z'], { cwd: ROOT, encoding: 'utf8' }).split('\0').filter(Boolean);
}

/**
 * The EditorConfig properties of each file, as `editorconfig` prints them for
 * several files at once: a `[path]` line, then `name=value` lines.
 * @param {string[]} files
 * @returns {Map<string, Record<string, string>>}
 */
function propertiesOf(files) {
  const properties = new Map();
  for (let start = 0; start < files.length; start += BATCH) {
    const batch = files.slice(start, start + BATCH).map((file) => path.join(ROOT, file));
    const output = execFileSync('editorconfig', batch, { encoding: 'utf8' });
    /** @type {Record<string, string>} */
    let current = {};
    for (const line of output.split('\n')) {
      const header = /^\[(.*)\]$/.exec(line);
      if (header) properties.set(path.relative(ROOT, header[1]), (current = {}));
      else if (line.includes('=')) current[line.slice(0, line.indexOf('='))] = line.slice(line.indexOf('=') + 1);
    }
  }
  return properties;
}

/**
 * What is wrong with one file's bytes under its properties.
 * @param {Buffer} bytes
 * @param {Record<string, string>} rules
 * @returns {string[]}
 */
function problemsOf(bytes, rules) {
  const problems = [];
  if (rules.charset === 'utf-8') {
    if (bytes.subarray(0, 3).equals(Buffer.from([0xef, 0xbb, 0xbf]))) problems.push('starts with a byte-order mark');
    try {
      new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch {
      problems.push('is not UTF-8');
    }
  }
  if (rules.insert_final_newline === 'true' && bytes.length > 0 && bytes.at(-1) !== 0x0a) {
    problems.push('has no final newline');
  }
  const lines = bytes.toString('utf8').split('\n');
  lines.forEach((line, index) => {
    const where = `line ${index + 1}`;
    if (rules.end_of_line === 'lf' && line.includes('\r')) problems.push(`${where}: a carriage return`);
    if (rules.trim_trailing_whitespace === 'true' && /[ \t]\r?$/.test(line)) problems.push(`${where}: blanks at the end`);
    if (rules.indent_style === 'space' && line.startsWith('\t')) problems.push(`${where}: indented with a tab`);
  });
  return problems;
}

function main() {
  const files = trackedFiles();
  const properties = propertiesOf(files);
  let count = 0;
  for (const file of files) {
    const bytes = readFileSync(path.join(ROOT, file));
    if (bytes.includes(0)) continue;
    for (const problem of problemsOf(bytes, properties.get(file) ?? {})) {
      console.error(`${file}: ${problem}`);
      count += 1;
    }
  }
  if (count > 0) {
    console.error(`${count} problem(s) with .editorconfig`);
    process.exit(1);
  }
}

main();
