// The real update service against one abusive client on loopback: floods of
// header lines and of chunked body bytes, clients that dribble a byte a
// second, contradictory or negative body lengths and deeply nested JSON are
// all refused quickly, while the service stays small and keeps answering real
// checks. These bounds are about wall-clock time and memory by nature, so the
// tests measure both on the running process.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { connect } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

import { startUpdateService } from '../lib/update-service.mjs';

const RELEASES = {
  releases: [{ product: 'qingchuan', platform: 'web', version: '1.1.1', downloadUrl: 'https://qingchuan.invalid/' }],
};
const CHECK = JSON.stringify({ product: 'qingchuan', platform: 'web', currentVersion: '1.1.1' });
const HEAD = 'POST /api/update/check HTTP/1.1\r\nHost: 127.0.0.1\r\n';
const CHECK_REQUEST = `${HEAD}Content-Type: application/json\r\nContent-Length: ${CHECK.length}\r\n\r\n${CHECK}`;

const FLOOD_BYTES = 200 * 1024 * 1024;
const BLOCK_BYTES = 1024 * 1024;
const MEMORY_LIMIT_KB = 50 * 1024;
// What a refused flood may have put on the wire before the refusal arrives:
// the service reads 16 KB, but loopback socket buffers hold a few megabytes.
const WRITTEN_BEFORE_REFUSAL = 32 * 1024 * 1024;
const REQUEST_DEADLINE_MS = 3000;

function residentKb(pid) {
  return Number(/^VmRSS:\s+(\d+) kB$/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
}

/** The highest resident memory of the process while `work` runs, sampled every 10 ms. */
async function peakResidentKb(pid, work) {
  let peak = residentKb(pid);
  const sampler = setInterval(() => (peak = Math.max(peak, residentKb(pid))), 10);
  try {
    const result = await work();
    return { peak: Math.max(peak, residentKb(pid)), result };
  } finally {
    clearInterval(sampler);
  }
}

/**
 * A raw connection to the service. `answer` settles when the service has
 * closed it: the status, the JSON body, and the milliseconds from the
 * connection to the answer's first byte and to the close.
 */
function connection(port) {
  const socket = connect(port, '127.0.0.1');
  const opened = Date.now();
  let text = '';
  let answeredAfter = null;
  socket.on('data', (chunk) => {
    answeredAfter ??= Date.now() - opened;
    text += chunk;
  });
  // A client that keeps sending after the refusal may see the connection reset.
  socket.on('error', () => {});
  const answer = new Promise((resolve) => {
    socket.once('close', () => {
      const status = Number(/^HTTP\/1\.1 (\d{3}) /.exec(text)?.[1]);
      const body = text.slice(text.indexOf('\r\n\r\n') + 4);
      resolve({ status, body: body && JSON.parse(body), answeredAfter, closedAfter: Date.now() - opened });
    });
  });
  return { socket, answer };
}

/** Sends `text` on a new connection and waits for the service's answer. */
function exchange(port, text) {
  const { socket, answer } = connection(port);
  socket.write(text);
  return answer;
}

/**
 * Writes `block` until `total` bytes are out or the service answers (or
 * closes), as a client would; gives the bytes written when the answer came.
 * After its answer the service reads and drops what still arrives for a
 * moment, so that the client sees the answer rather than a reset; on loopback
 * that moment can take in the rest of the flood, which must not count.
 */
async function flood(socket, block, total) {
  let answered = false;
  let writtenWhenAnswered = null;
  let written = 0;
  let wake = () => {};
  const stop = () => {
    answered = true;
    writtenWhenAnswered ??= written;
    wake();
  };
  socket.once('data', stop);
  socket.once('close', stop);
  socket.on('drain', () => wake());
  while (written < total && !answered) {
    written += block.length;
    // A write the kernel takes at once returns true without a turn of the
    // event loop, so the answer would not be seen while the service drains:
    // every block waits for a turn.
    if (socket.write(block)) await new Promise((resolve) => setImmediate(resolve));
    else await new Promise((resolve) => (wake = resolve));
  }
  socket.end();
  return writtenWhenAnswered ?? written;
}

// A service without these limits would keep some tests waiting for minutes.
describe('update service limits', { timeout: 60_000 }, () => {
  let service;
  let port;

  before(async () => {
    service = await startUpdateService({ releases: RELEASES });
    port = Number(new URL(service.url).port);
  });
  after(async () => {
    await service?.stop();
  });

  async function assertStillAnswersChecks() {
    const reply = await exchange(port, CHECK_REQUEST);
    assert.equal(reply.status, 200);
    assert.deepEqual(reply.body, { hasUpdate: false, version: '1.1.1' });
  }

  const floods = [
    {
      name: 'header lines',
      head: HEAD,
      block: Buffer.from(`X-Fill: ${'a'.repeat(54)}\r\n`.repeat(BLOCK_BYTES / 64)),
      status: 431,
    },
    {
      name: 'a chunked body',
      head: `${HEAD}Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n`,
      block: Buffer.concat([Buffer.from(`${BLOCK_BYTES.toString(16)}\r\n`), Buffer.alloc(BLOCK_BYTES, '['), Buffer.from('\r\n')]),
      status: 413,
    },
  ];

  for (const { name, head, block, status } of floods) {
    test(`refuses a 200 MB flood of ${name} as soon as it passes the limit, staying under 50 MB`, async () => {
      const { socket, answer } = connection(port);
      socket.write(head);
      const { peak, result: written } = await peakResidentKb(service.pid, () => flood(socket, block, FLOOD_BYTES));
      const reply = await answer;
      console.log(`${name}: ${(written / 1048576).toFixed(0)} MB written before the answer, peak VmRSS ${(peak / 1024).toFixed(1)} MB`);

      assert.equal(reply.status, status);
      assert.ok(written <= WRITTEN_BEFORE_REFUSAL, `${written} bytes were taken before the refusal`);
      assert.ok(peak < MEMORY_LIMIT_KB, `the service grew to ${peak} kB`);
      await assertStillAnswersChecks();
    });
  }

  test('answers a check within a second while ten clients dribble a byte a second, and drops them at the deadline', async () => {
    const slow = Array.from({ length: 10 }, () => connection(port));
    let sent = 0;
    const dribbleByte = () => {
      for (const { socket } of slow) if (!socket.destroyed) socket.write(CHECK_REQUEST[sent]);
      sent += 1;
    };
    dribbleByte();
    const dribble = setInterval(dribbleByte, 1000);
    // Connections the service has not closed a second after its deadline are
    // closed here, so that they fail the test instead of hanging it.
    const sockets = slow.map(({ socket }) => socket);
    const giveUp = setTimeout(() => sockets.forEach((socket) => socket.destroy()), REQUEST_DEADLINE_MS + 1000);
    try {
      await sleep(1100); // every slow client is connected and has sent two bytes
      const check = connection(port);
      sockets.push(check.socket);
      check.socket.write(CHECK_REQUEST);
      const reply = await check.answer;
      console.log(`check answered in ${reply.answeredAfter} ms beside ten slow clients`);
      assert.equal(reply.status, 200);
      assert.deepEqual(reply.body, { hasUpdate: false, version: '1.1.1' });
      assert.ok(reply.answeredAfter < 1000, `the check took ${reply.answeredAfter} ms`);

      for (const reply of await Promise.all(slow.map(({ answer }) => answer))) {
        assert.equal(reply.status, 408);
        assert.ok(reply.answeredAfter >= REQUEST_DEADLINE_MS - 100, `a slow client was dropped after ${reply.answeredAfter} ms`);
      }
    } finally {
      clearInterval(dribble);
      clearTimeout(giveUp);
    }
  });

  // Each answered at once, without waiting for a body that may never come.
  const refusals = [
    { name: 'two equal Content-Length fields', fields: 'Content-Length: 2\r\nContent-Length: 2\r\n', body: '{}', status: 400 },
    { name: 'two different Content-Length fields', fields: 'Content-Length: 2\r\nContent-Length: 60\r\n', body: '{}', status: 400 },
    { name: 'a negative Content-Length', fields: 'Content-Length: -1\r\n', status: 400 },
    { name: 'a Content-Length with a sign', fields: 'Content-Length: +2\r\n', body: '{}', status: 400 },
    { name: 'Content-Length beside chunked', fields: 'Content-Length: 5\r\nTransfer-Encoding: chunked\r\n', body: '0\r\n\r\n', status: 400 },
    { name: 'a Content-Length past the limit', fields: 'Content-Length: 16385\r\n', status: 413 },
    { name: 'a Content-Length past 64 bits', fields: 'Content-Length: 18446744073709551617\r\n', status: 413 },
    { name: 'a transfer coding other than chunked', fields: 'Transfer-Encoding: gzip, chunked\r\n', status: 400 },
    { name: 'a header line ended by a lone LF', fields: 'X-A: 1\nContent-Length: 2\r\n', body: '{}', status: 400 },
    { name: '65 header fields', fields: 'X-A: 1\r\n'.repeat(64), body: '', status: 431 },
    {
      name: 'JSON nested 5,000 deep',
      fields: 'Content-Length: 10000\r\n',
      body: '['.repeat(5000) + ']'.repeat(5000),
      status: 400,
    },
  ];

  test('refuses contradictory, negative or oversized lengths, too many fields and deep JSON at once', async () => {
    for (const { name, fields, body = '', status } of refusals) {
      const reply = await exchange(port, `${HEAD}${fields}\r\n${body}`);
      assert.equal(reply.status, status, name);
      assert.equal(typeof reply.body.error, 'string', name);
      assert.ok(reply.answeredAfter < 500, `${name}: answered after ${reply.answeredAfter} ms`);
    }
    await assertStillAnswersChecks();
  });

  test('listens with a full-size queue of waiting connections', () => {
    // For a listening socket, ss shows the queue's length as Send-Q.
    const [, , backlog] = execFileSync('ss', ['-Hltn', `sport = :${port}`], { encoding: 'utf8' }).trim().split(/\s+/);
    assert.ok(Number(backlog) >= 128, `backlog ${backlog}`);
  });
});

// A stop right after the start came before the server ran its loop and was
// lost about once in two hundred starts; the service then ran on until killed.
describe('update service stop', () => {
  test('SIGTERM right after it says it listens ends it, start after start', { timeout: 60_000 }, async () => {
    for (let start = 0; start < 300; start++) {
      const service = await startUpdateService({ releases: RELEASES });
      const ended = service.stop().then(() => true);
      const late = sleep(5000, false, { ref: false });
      if (!(await Promise.race([ended, late]))) {
        process.kill(service.pid, 'SIGKILL');
        assert.fail(`start ${start}: still running 5 s after SIGTERM`);
      }
    }
  });
});
