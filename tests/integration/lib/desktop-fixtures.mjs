// Test doubles on the desktop side: a notification service on the private
// session bus, logind on a private system bus, default handlers for web and
// mail addresses and for folders registered through the temporary
// mimeapps.list, and a loopback web server that counts requests.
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
    /** Presses a notification's button, as a user would. */
    invoke(id, action) {
      child.stdin.write(`invoke ${id} ${action}\n`);
    },
    async stop() {
      child.stdin.end();
      if (child.exitCode === null) await new Promise((done) => child.once('exit', done));
    },
  };
}

/**
 * logind on a bus of its own, standing for the system bus: `env` points a
 * process at it (DBUS_SYSTEM_BUS_ADDRESS); `sleep()` and `wake()` announce
 * the computer going to sleep and waking up, as logind does.
 */
export async function startLogind(desktop) {
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    env: desktop.env,
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const address = await new Promise((done, fail) => {
    let text = '';
    daemon.stdout.on('data', (d) => {
      text += d;
      if (text.includes('\n')) done(text.trim());
    });
    daemon.once('exit', (code) => fail(new Error(`dbus-daemon ended with ${code}`)));
  });
  const logind = spawn('/usr/bin/python3', [join(import.meta.dirname, 'fake-logind.py'), address], {
    env: desktop.env,
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  let output = '';
  let errors = '';
  logind.stdout.on('data', (d) => { output += d; });
  logind.stderr.on('data', (d) => { errors += d; });
  const said = (count) => new Promise((done, fail) => {
    const look = () => {
      if (output.split('\n').filter((line) => line === 'sent' || line === 'ready').length >= count) return done();
      if (logind.exitCode !== null) return fail(new Error(`logind stand-in ended: ${errors}`));
      setTimeout(look, 20);
    };
    look();
  });
  let lines = 1;
  await said(lines);
  const send = async (word) => {
    logind.stdin.write(`${word}\n`);
    await said(++lines);
  };
  return {
    env: { ...desktop.env, DBUS_SYSTEM_BUS_ADDRESS: address },
    sleep: () => send('sleep'),
    wake: () => send('wake'),
    async stop() {
      logind.stdin.end();
      if (logind.exitCode === null) await new Promise((done) => logind.once('exit', done));
      daemon.kill('SIGTERM');
      if (daemon.exitCode === null && daemon.signalCode === null) await new Promise((done) => daemon.once('exit', done));
    },
  };
}

// A stand-in program, made the default for `mimeTypes` through the temporary
// mimeapps.list (added to what is there), that records each argument it gets.
function registerHandler(home, id, mimeTypes) {
  const record = join(home.root, `${id}.txt`);
  const script = join(home.root, `${id}.sh`);
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`);
  chmodSync(script, 0o755);
  const applications = join(home.data, 'applications');
  mkdirSync(applications, { recursive: true });
  writeFileSync(join(applications, `${id}.desktop`), [
    '[Desktop Entry]',
    'Type=Application',
    `Name=${id}`,
    `Exec=${script} %u`,
    `MimeType=${mimeTypes.join(';')};`,
    'NoDisplay=true',
    '',
  ].join('\n'));
  const list = join(home.config, 'mimeapps.list');
  const lines = existsSync(list) ? readFileSync(list, 'utf8').trim().split('\n') : ['[Default Applications]'];
  writeFileSync(list, [...lines, ...mimeTypes.map((type) => `${type}=${id}.desktop`), ''].join('\n'));
  return {
    opened: () => (existsSync(record) ? readFileSync(record, 'utf8').trim().split('\n').filter(Boolean) : []),
  };
}

/** Registers a handler for https, http and mailto addresses that records each address it is given. */
export function registerLinkHandler(home) {
  return registerHandler(home, 'qingchuan-test-browser',
    ['x-scheme-handler/http', 'x-scheme-handler/https', 'x-scheme-handler/mailto']);
}

/** Registers a file manager that records each folder address it is given. */
export function registerFolderHandler(home) {
  return registerHandler(home, 'qingchuan-test-files', ['inode/directory']);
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
    // A browser may hold a connection it opened ahead and never used; the
    // server would wait for it to time out.
    stop: () =>
      new Promise((done) => {
        server.close(done);
        server.closeAllConnections();
      }),
  };
}
