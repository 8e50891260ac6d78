// Starts the real host for a test: a private X server (Xvfb), a private session
// bus (dbus-run-session), temporary HOME and XDG folders, and WebKitWebDriver
// driving the window through the host's --automation switch. Loopback only.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, readlinkSync, rmSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

export const repoRoot = resolve(import.meta.dirname, '../../..');
export const hostBinary = join(repoRoot, 'build', 'qingchuan');

// Every prerequisite is checked up front and a missing one fails the test with
// its name, rather than skipping it quietly.
export function requirePrerequisites() {
  const missing = [];
  if (!existsSync(hostBinary)) missing.push(`${hostBinary} (build the host: cmake -S . -B build && cmake --build build)`);
  for (const tool of ['Xvfb', 'xwininfo', 'dbus-run-session', 'WebKitWebDriver', '/usr/bin/python3']) {
    if (spawnSync('sh', ['-c', `command -v ${tool}`]).status !== 0) missing.push(tool);
  }
  // The notification double needs Debian's python3-dbus and python3-gi, which
  // only the system interpreter has.
  if (spawnSync('/usr/bin/python3', ['-c', 'import dbus, gi']).status !== 0) missing.push('python3-dbus, python3-gi');
  if (missing.length) throw new Error(`missing for the host integration tests: ${missing.join(', ')}`);
}

/** Polls `probe` until it returns a truthy value; fails with `what` after `timeoutMs`. */
export async function waitFor(what, probe, timeoutMs = 20000, intervalMs = 50) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  while (Date.now() < deadline) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    await delay(intervalMs);
  }
  throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ''}`);
}

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

function exited(child) {
  return child.exitCode !== null || child.signalCode !== null
    ? Promise.resolve()
    : new Promise((done) => child.once('exit', () => done()));
}

// Closes our ends of a child's pipes. A process the child left behind (the
// accessibility bus that the session bus activates, say) may still hold the
// other ends, and an open pipe would keep the test process from ever exiting.
function closePipes(child) {
  for (const stream of child.stdio) stream?.destroy();
}

// A time limit for a race: its timer would otherwise keep the test process
// alive for its whole length after the race was won.
const deadline = (ms) => delay(ms, undefined, { ref: false });

/** Ends a child process (SIGKILL if it has not ended 5 s after `signal`) and closes its pipes. */
export async function stopProcess(child, signal = 'SIGTERM') {
  if (!child) return;
  if (child.exitCode === null && child.signalCode === null) {
    child.kill(signal);
    const killed = await Promise.race([exited(child).then(() => true), deadline(5000).then(() => false)]);
    if (!killed) {
      child.kill('SIGKILL');
      await exited(child);
    }
  }
  closePipes(child);
}

/** Temporary HOME with XDG folders; `home.env` is the environment for processes. */
export function makeHome() {
  const root = mkdtempSync(join(tmpdir(), 'qingchuan-host-'));
  const dirs = {
    root,
    home: join(root, 'home'),
    data: join(root, 'home', '.local', 'share'),
    config: join(root, 'home', '.config'),
    cache: join(root, 'home', '.cache'),
    runtime: join(root, 'runtime'),
  };
  for (const dir of Object.values(dirs)) mkdirSync(dir, { recursive: true, mode: 0o700 });
  dirs.env = {
    HOME: dirs.home,
    XDG_DATA_HOME: dirs.data,
    XDG_CONFIG_HOME: dirs.config,
    XDG_CACHE_HOME: dirs.cache,
    XDG_RUNTIME_DIR: dirs.runtime,
  };
  dirs.remove = () => rmSync(root, { recursive: true, force: true });
  return dirs;
}

/**
 * The display and the session bus, shared by every host started in one test
 * file. `env` carries DISPLAY and DBUS_SESSION_BUS_ADDRESS.
 */
export async function startDesktop(home) {
  const baseEnv = {
    PATH: process.env.PATH,
    LANG: 'C.UTF-8',
    ...home.env,
    // No accessibility bus: it would be activated on our private bus and
    // outlive the test.
    NO_AT_BRIDGE: '1',
    GTK_A11Y: 'none',
  };
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x900x24', '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let xlog = '';
  xvfb.stderr.on('data', (d) => { xlog += d; });
  const display = await new Promise((done, fail) => {
    let text = '';
    xvfb.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) done(`:${text.trim()}`);
    });
    xvfb.once('exit', () => fail(new Error(`Xvfb ended: ${xlog}`)));
  });
  // dbus-run-session keeps the bus alive while its child runs; the child
  // reports the address and waits for its standard input to close.
  const bus = spawn('dbus-run-session', ['--', 'sh', '-c', 'echo "$DBUS_SESSION_BUS_ADDRESS"; exec cat >/dev/null'], {
    env: baseEnv,
    stdio: ['pipe', 'pipe', 'ignore'],
  });
  const address = await new Promise((done, fail) => {
    let text = '';
    bus.stdout.on('data', (d) => {
      text += d;
      if (text.includes('\n')) done(text.trim());
    });
    bus.once('exit', (code) => fail(new Error(`dbus-run-session ended with ${code}`)));
  });
  const env = { ...baseEnv, DISPLAY: display, DBUS_SESSION_BUS_ADDRESS: address };
  return {
    env,
    display,
    async stop() {
      // With its child gone, dbus-run-session ends the bus daemon itself; a
      // signal would end dbus-run-session alone and leave the daemon running.
      bus.stdin.end();
      await Promise.race([exited(bus), deadline(5000)]);
      await stopProcess(bus);
      await stopProcess(xvfb);
      // Services activated on the private bus (the accessibility bus among
      // them) outlive it; they all run with this test's temporary folders.
      spawnSync('pkill', ['-f', home.root]);
    },
  };
}

// The inodes of the sockets listening on `port` (IPv4 and IPv6).
function listeningSockets(port) {
  const inodes = new Set();
  for (const table of ['/proc/net/tcp', '/proc/net/tcp6']) {
    const text = existsSync(table) ? readFileSync(table, 'utf8') : '';
    for (const line of text.trim().split('\n').slice(1)) {
      const fields = line.trim().split(/\s+/);
      if (fields[3] === '0A' && Number.parseInt(fields[1].split(':')[1], 16) === port) inodes.add(fields[9]);
    }
  }
  return inodes;
}

/** True when `pid` itself holds the socket listening on `port`. */
function listensOn(pid, port) {
  const inodes = listeningSockets(port);
  if (inodes.size === 0) return false;
  try {
    return readdirSync(`/proc/${pid}/fd`).some((fd) => {
      try {
        return inodes.has(readlinkSync(`/proc/${pid}/fd/${fd}`).match(/^socket:\[(\d+)\]$/)?.[1]);
      } catch {
        return false;
      }
    });
  } catch {
    return false;
  }
}

/**
 * WebKitWebDriver on a free loopback port. The port is free when picked but
 * another test file running beside this one may take it before the driver
 * binds it; the driver then fails, and another file's driver would answer in
 * its place. So the port must be held by this driver process, or it is tried
 * again on another port.
 */
async function startDriver(desktop) {
  for (let attempt = 1; ; attempt += 1) {
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env: desktop.env, stdio: ['ignore', 'pipe', 'pipe'] });
    let text = '';
    driver.stdout.on('data', (d) => { text += d; });
    driver.stderr.on('data', (d) => { text += d; });
    try {
      await waitFor('WebKitWebDriver to listen', () => {
        if (driver.exitCode !== null) throw new Error(`WebKitWebDriver ended: ${text}`);
        return listensOn(driver.pid, port);
      }, 15000);
      return { driver, port, log: () => text };
    } catch (error) {
      await stopProcess(driver);
      if (attempt === 3) throw error;
    }
  }
}

// WebKitWebDriver starts the host as its own child.
function hostProcessOf(driverPid) {
  const children = spawnSync('ps', ['-o', 'pid=', '--ppid', String(driverPid)], { encoding: 'utf8' }).stdout;
  const pid = Number(children.trim().split(/\s+/)[0]);
  if (!pid) throw new Error('the host process was not found under WebKitWebDriver');
  return pid;
}

/** True while the process exists and is not a zombie waiting to be reaped. */
export function isRunning(pid) {
  try {
    return !readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].startsWith('Z');
  } catch {
    return false;
  }
}

/** The program a process runs now: 'qingchuan' (window part) or 'qingchuan-background'. */
export function programOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0].split('/').pop();
  } catch {
    return null;
  }
}

/** Runs the host's executable with `args` to its end: { status, stdout, stderr }. */
export function runHost(env, args) {
  return spawnSync(hostBinary, args, { env, encoding: 'utf8', timeout: 30000 });
}

/** Ends a host process that may be in the background (SIGKILL after 5 s). */
export async function endHost(pid) {
  if (!pid || !isRunning(pid)) return;
  process.kill(pid, 'SIGTERM');
  const deadline = Date.now() + 5000;
  while (isRunning(pid) && Date.now() < deadline) await delay(50);
  if (isRunning(pid)) process.kill(pid, 'SIGKILL');
}

/**
 * A WebDriver session on the real host. With `askedAtStart` the page is
 * expected to open a message box as it starts: WebDriver leaves it open
 * (rather than dismissing it at the next command) and the start waits for it;
 * the test answers it and then waits for the page.
 */
export class HostSession {
  static async start(desktop, { binary = hostBinary, args = [], wrapper = null, askedAtStart = false } = {}) {
    const { driver, port, log } = await startDriver(desktop);
    const base = `http://127.0.0.1:${port}`;
    const session = new HostSession(base, driver, log);
    // What a later `qingchuan --quit` needs to reach this host.
    session.env = desktop.env;
    try {
      const options = wrapper
        ? { binary: wrapper.binary, args: [...wrapper.args, binary, '--automation', ...args] }
        : { binary, args: ['--automation', ...args] };
      const prompts = askedAtStart ? { unhandledPromptBehavior: 'ignore' } : {};
      const created = await session.request('POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': options, ...prompts } },
      });
      session.id = created.sessionId;
      session.hostPid = hostProcessOf(driver.pid);
      if (askedAtStart) await waitFor('a message box', () => session.command('GET', '/alert/text'));
      else await session.waitForPage();
    } catch (error) {
      await session.quit();
      throw new Error(`${error.message}\n--- WebKitWebDriver and host output ---\n${log()}`, { cause: error });
    }
    return session;
  }

  constructor(base, driver, log) {
    this.base = base;
    this.driver = driver;
    this.log = log;
    this.id = null;
  }

  async request(method, path, body) {
    const response = await fetch(`${this.base}${path}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${json.value?.error}: ${json.value?.message}`);
    return json.value;
  }

  command(method, path, body) {
    return this.request(method, `/session/${this.id}${path}`, body);
  }

  /** Runs a function body in the page; its return value comes back. */
  execute(script, ...args) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  /** Runs a function body whose last argument is a callback to call with the result. */
  executeAsync(script, ...args) {
    return this.command('POST', '/execute/async', { script, args });
  }

  async waitForPage() {
    await waitFor(
      'the start page to finish loading',
      async () => (await this.execute('return location.href + " " + document.readyState')) ===
        'qingchuan://app/index.html complete',
    );
  }

  /** Closes the window the way WebDriver does: the host ends, or goes on
   *  reminding in the background when an alarm is on (see endAfterClose). */
  async closeWindow() {
    await this.command('DELETE', '/window');
  }

  /**
   * After the window was closed: waits for the window part to let go (the
   * app ends, or with an alarm on goes on reminding in the background part),
   * then ends the app.
   */
  async endAfterClose(timeoutMs = 20000) {
    const pid = this.hostPid;
    await waitFor('the window part to end or to hand over to the background part',
      () => !isRunning(pid) || programOf(pid) === 'qingchuan-background', timeoutMs);
    await this.endApp();
  }

  /**
   * Ends the app as a user does, with `qingchuan --quit`, whether it shows
   * its window or reminds in the background; SIGTERM where --quit cannot
   * reach it (no session bus) or it does not end.
   */
  async endApp() {
    const pid = this.hostPid;
    const deadline = Date.now() + 10000;
    // The background part answers once it owns its name on the bus, a moment
    // after the window part handed over to it.
    while (isRunning(pid) && Date.now() < deadline) {
      if (runHost(this.env, ['--quit']).status !== 0) break;
      await waitFor('the app to end', () => !isRunning(pid), 1000, 50).catch(() => {});
    }
    await endHost(pid);
  }

  /** Calls a host method through the page's bridge: { value } or { error }. */
  invoke(method, params) {
    return this.executeAsync(`const done = arguments[arguments.length - 1];
      window.qingchuanHost.invoke(arguments[0], arguments[1]).then((value) => done({ value }), (error) => done({ error: error.message }));`,
    method, params);
  }

  /** Ends the session, which closes the window, and the app with it: with
   *  an alarm on it would go on reminding in the background. The host's
   *  output goes to WebKitWebDriver's pipes, so the driver ends last. */
  async quit() {
    if (this.id) {
      try {
        await this.request('DELETE', `/session/${this.id}`);
      } catch {
        // The host may already be gone after closeWindow().
      }
      this.id = null;
    }
    await this.endApp();
    await stopProcess(this.driver);
  }
}
