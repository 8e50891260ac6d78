// Saving a file in the desktop host: the host is asked to save the blob under
// the page's name, the page learns what really happened, and a failure reads
// as a message in the page's words.
import { describe, it, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { resolveObjectURL } from 'node:buffer';
import { downloadFile, downloadFailedMessage } from '../../ui/src/lib/download.js';

/** A stand-in for the host's bridge that answers download.save with `answer`. */
function fakeHost(answer) {
  const calls = [];
  globalThis.qingchuanHost = {
    invoke(method, params) {
      calls.push({ method, params, blobWhileAsked: resolveObjectURL(params.address) });
      return answer();
    },
  };
  return calls;
}

afterEach(() => {
  delete globalThis.qingchuanHost;
});

describe('downloadFile in the desktop host', () => {
  it('asks the host to save the blob under the name, whole, and resolves with its answer', async () => {
    const answer = { ok: true, name: '晴川历设置_雨后_20261215 (1).json', folder: '/home/u/Downloads' };
    const calls = fakeHost(async () => answer);
    const outcome = await downloadFile('晴川历设置_雨\0后_20261215.json', new Blob(['{}']));
    assert.deepEqual(outcome, answer);
    assert.equal(calls.length, 1);
    assert.equal(calls[0].method, 'download.save');
    assert.equal(calls[0].params.name, '晴川历设置_雨\0后_20261215.json');
    assert.match(calls[0].params.address, /^blob:/);
    assert.equal(await calls[0].blobWhileAsked.text(), '{}');
    assert.equal(resolveObjectURL(calls[0].params.address), undefined, 'the blob is released once answered');
  });

  it('a refused call is a failed save, not a success', async () => {
    fakeHost(async () => { throw new Error('unknown method: download.save'); });
    assert.deepEqual(await downloadFile('a.csv', new Blob(['x'])), { ok: false });
  });
});

describe('downloadFailedMessage', () => {
  const cases = [
    [{ ok: false, reason: 'no-permission', folder: '/home/u/下载' }, '导出失败：没有权限写入下载目录（/home/u/下载）'],
    [{ ok: false, reason: 'no-space', folder: '/home/u/Downloads' }, '导出失败：磁盘空间不足（/home/u/Downloads）'],
    [{ ok: false, reason: 'not-a-folder', folder: '/home/u/Downloads' }, '导出失败：下载目录不是文件夹（/home/u/Downloads）'],
    [{ ok: false, reason: 'failed', folder: '/home/u/Downloads' }, '导出失败：文件未能保存到下载目录（/home/u/Downloads）'],
    [{ ok: false }, '导出失败：文件未能保存到下载目录'],
  ];
  for (const [outcome, message] of cases) {
    it(`${outcome.reason ?? 'no answer'}: ${message}`, () => {
      assert.equal(downloadFailedMessage(outcome), message);
    });
  }
});
