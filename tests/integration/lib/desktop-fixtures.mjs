// Test doubles on the desktop side: a notification service on the private
// session bus, a default handler for web and mail addresses registered through
// the temporary mimeapps.list, and a loopback web server that counts requests.
import { spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';

export async function startNotificationService(desktop, logPath) {
  const child = spawn('/usr/bin/python3', [join(import.meta.dirname, 'fake-notifications.py'), logPath], {
    env: desktop.env,
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  let errors = '';
  child.stderr.on('data', (d) => { errors += d; });
  await new Promise((done, fail) => {
    child.stdout.on('data', (d) => { if (String(d).includes('ready')) done(); });
    child.once('exit', (code) => fail(new Error(`notification service ended with ${code}: ${errors}`)));
  });
  return {
    received() {
      if (!existsSync(logPath)) return [];
      return readFileSync(logPath, 'utf8').trim().split('\n').filter(Boolean).map((line) => JSON.parse(line));
    },
    async stop() {
      child.stdin.end();
      if (child.exitCode === null) await new Promise((done) => child.once('exit', done));
    },
  };
}

/** Registers a handler for https, http and mailto addresses that records each address it is given. */
export function registerLinkHandler(home) {
  const record = join(home.root, 'opened-links.txt');
  const script = join(home.root, 'test-browser.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`);
  chmodSync(script, 0o755);
  const applications = join(home.data, 'applications');
  mkdirSync(applications, { recursive: true });
  writeFileSync(join(applications, 'qingchuan-test-browser.desktop'), [
    '[Desktop Entry]',
    'Type=Application',
    'Name=Test browser',
    `Exec=${script} %u`,
    'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;',
    'NoDisplay=true',
    '',
  ].join('\n'));
  writeFileSync(join(home.config, 'mimeapps.list'), [
    '[Default Applications]',
    'x-scheme-handler/http=qingchuan-test-browser.desktop',
    'x-scheme-handler/https=qingchuan-test-browser.desktop',
    'x-scheme-handler/mailto=qingchuan-test-browser.desktop',
    '',
  ].join('\n'));
  return {
    opened: () => (existsSync(record) ? readFileSync(record, 'utf8').trim().split('\n').filter(Boolean) : []),
  };
}

/** A loopback server that must never be reached from the window. */
export async function startTrapServer() {
  const hits = [];
  const server = createServer((request, response) => {
    hits.push(request.url);
    response.end('<!doctype html><title>foreign</title>');
  });
  // A WebSocket handshake arrives as an upgrade, not as a request.
  server.on('upgrade', (request, socket) => {
    hits.push(request.url);
    socket.destroy();
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    hits,
    stop: () => new Promise((done) => server.close(done)),
  };
}
