// Starts the real update service (services/update-service) on loopback for a
// browser test and stops it again. The binary of the project's build is used
// when present; otherwise the service is built on its own into
// build/update-service first.
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createInterface } from 'node:readline';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const NAME = 'qingchuan-update-service';

let binary = null;

/** The service's executable, built first (once per test process) when no build holds it. */
export function updateServiceBinary() {
  if (binary) return binary;
  const candidates = [path.join(ROOT, 'build', 'services', 'update-service', NAME), path.join(ROOT, 'build', 'update-service', NAME)];
  const found = candidates.find((file) => existsSync(file));
  if (found) return (binary = found);
  const dir = path.join(ROOT, 'build', 'update-service');
  execFileSync('cmake', ['-S', path.join(ROOT, 'services', 'update-service'), '-B', dir, '-DCMAKE_BUILD_TYPE=Release'], { stdio: 'ignore' });
  execFileSync('cmake', ['--build', dir, '--target', NAME, '-j4'], { stdio: 'ignore' });
  return (binary = path.join(dir, NAME));
}

/**
 * Runs the service with the given releases ({ releases: [...] }) and page
 * origins allowed to read its answers. Resolves to { url, checkUrl, pid, stop }.
 */
export async function startUpdateService({ releases, origins = [] }) {
  const dir = mkdtempSync(path.join(tmpdir(), 'qc-update-'));
  const file = path.join(dir, 'releases.json');
  writeFileSync(file, JSON.stringify(releases));
  const args = ['--releases', file, '--port', '0', ...origins.flatMap((origin) => ['--origin', origin])];
  const child = spawn(updateServiceBinary(), args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => child.once('exit', resolve));

  const url = await new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once('line', (line) => {
      const match = /^listening on (http:\/\/127\.0\.0\.1:\d+)$/.exec(line);
      if (match) resolve(match[1]);
      else reject(new Error('unexpected first line from the update service: ' + line));
    });
    child.once('exit', (code) => reject(new Error(`update service exited with ${code}: ${stderr}`)));
  });

  let stopped = false;
  async function stop() {
    if (!stopped) {
      stopped = true;
      child.kill('SIGTERM');
      await exited;
      rmSync(dir, { recursive: true, force: true });
    }
  }
  return { url, checkUrl: url + '/api/update/check', pid: child.pid, stop };
}
