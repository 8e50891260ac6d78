// Saves a file the page made (a backup, a CSV). In a browser it is a link to a
// blob address, clicked and removed again, and whether the file arrives cannot
// be known. The desktop host saves it itself and answers once the file is in
// the Downloads folder or could not be put there, so the page reports only what
// really happened.
import { hostInvoke, isDesktopHost } from './host.js';

// The web view reads the blob after the click returns, and on a busy machine
// that can take seconds; revoking the address too early leaves no file behind
// while the page has already said it was saved. So it is given up a minute later.
const REVOKE_AFTER_MS = 60000;

export const EXPORT_FAILED = '导出失败：';
// The host's reasons for a failed save, as the page says them.
/** @type {Record<string, string>} */
const FAILURE_TEXTS = {
  'no-permission': '没有权限写入下载目录',
  'no-space': '磁盘空间不足',
  'not-a-folder': '下载目录不是文件夹',
};
const NOT_SAVED = '文件未能保存到下载目录';

/**
 * @typedef {{ ok: boolean, name?: string, folder?: string, reason?: string }} DownloadOutcome
 * `name` is the file's name in `folder` once saved; `reason` tells why not.
 */

/**
 * Starts the download of `blob` under the file name `fileName`; resolves with
 * its outcome (in a browser at once, as a success).
 * @returns {Promise<DownloadOutcome>}
 * @param {string} fileName
 * @param {Blob} blob
 */
export function downloadFile(fileName, blob) {
  const address = URL.createObjectURL(blob);
  if (isDesktopHost()) {
    return hostInvoke('download.save', { address, name: fileName })
      .catch(() => ({ ok: false }))
      .finally(() => URL.revokeObjectURL(address));
  }
  const link = document.createElement('a');
  link.href = address;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(address), REVOKE_AFTER_MS);
  return Promise.resolve({ ok: true });
}

/** The message for a file that did not reach the Downloads folder.
 *  @param {DownloadOutcome} outcome */
export function downloadFailedMessage(outcome) {
  const reason = (outcome.reason && FAILURE_TEXTS[outcome.reason]) || NOT_SAVED;
  return EXPORT_FAILED + reason + (outcome.folder ? `（${outcome.folder}）` : '');
}
