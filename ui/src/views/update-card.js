// The software-update card: which version runs on which platform, and a check
// against the update service that the user starts by hand. Only the product
// id, the platform and the running version are sent.
import { html, setMarkup } from '../lib/html.js';
import { isDesktopHost, hostInvoke } from '../lib/host.js';
import { PRODUCT_ID, APP_VERSION, UPDATE_ENDPOINT } from '../lib/build-config.js';
import { fieldText, isPlainObject } from '../rules/fields.js';

const BUTTON_TEXT = '检查更新';
const BUTTON_BUSY_TEXT = '检查中…';
const CHECKING_TEXT = '正在检查更新…';
const FAILED_TEXT = '检查失败，请稍后重试';
// The desktop host's own platform word; a browser reports "web".
const DESKTOP_PLATFORM = 'desktop';

/** "desktop" inside the desktop host (its bridge is present), "web" otherwise. */
export function detectPlatform() {
  return isDesktopHost() ? DESKTOP_PLATFORM : 'web';
}

function fallbackVersion() {
  const global = globalThis.__APP_VERSION__;
  return typeof global === 'string' && global !== '' ? global : APP_VERSION;
}

/**
 * Calls `callback` once with the running version: the host's answer, or the
 * page-global __APP_VERSION__, or the built-in version.
 * @param {(version: string) => void} callback
 */
export function queryAppVersion(callback) {
  const fallback = fallbackVersion();
  if (!isDesktopHost()) {
    callback(fallback);
    return;
  }
  hostInvoke('app.version').then(
    (version) => callback(typeof version === 'string' && version !== '' ? version : fallback),
    () => callback(fallback),
  );
}

/**
 * Only http and https addresses become download links; anything else
 * (javascript:, data:, relative paths) could act inside the page instead of
 * opening a browser.
 * @param {unknown} value
 * @returns {value is string}
 */
export function isDownloadAddress(value) {
  if (typeof value !== 'string' || !/^https?:\/\//i.test(value)) return false;
  try {
    const address = new URL(value);
    return address.protocol === 'http:' || address.protocol === 'https:';
  } catch {
    return false;
  }
}

/**
 * The status of an answer of the service: { state, markup }. `answer` is the
 * parsed body; `currentVersion` the version that was sent. A body that is not a
 * JSON object counts as a failed check.
 * @param {unknown} answer
 * @param {string} currentVersion
 */
export function updateStatusOf(answer, currentVersion) {
  if (!isPlainObject(answer)) return { state: 'error', markup: html`${FAILED_TEXT}` };
  if (answer.hasUpdate !== true) {
    return { state: 'latest', markup: html`已是最新版本（v${currentVersion}）` };
  }
  const version = fieldText(answer.version);
  const changelog = fieldText(answer.changelog);
  const title = version ? html`<b>发现新版本 v${version}</b>` : html`<b>发现新版本</b>`;
  const log = changelog ? html`<br><div class="up-changelog">${changelog}</div>` : '';
  const link = isDownloadAddress(answer.downloadUrl)
    ? html`<br><a class="btn small green" href="${answer.downloadUrl}" target="_blank" rel="noopener">${version ? `下载 v${version}` : '下载新版本'}</a>`
    : '';
  return { state: 'has-update', markup: html`${title}${log}${link}` };
}

/**
 * Sets the status area's state class and replaces its content.
 * @param {ReturnType<typeof html>} content
 * @param {string} stateClass
 */
export function setUpdateStatus(content, stateClass) {
  const status = document.getElementById('updateStatus');
  if (!status) return;
  status.className = stateClass ? `update-status ${stateClass}` : 'update-status';
  setMarkup(status, content);
}

/** @param {boolean} busy */
function setButtonBusy(busy) {
  const button = /** @type {HTMLButtonElement | null} */ (document.getElementById('checkUpdateBtn'));
  if (!button) return;
  button.disabled = busy;
  button.textContent = busy ? BUTTON_BUSY_TEXT : BUTTON_TEXT;
}

/** The click action of the check button: one request, no time limit, no retry. */
export function checkForUpdate() {
  setButtonBusy(true);
  setUpdateStatus(html`${CHECKING_TEXT}`, 'loading');
  const platform = detectPlatform();
  queryAppVersion(async (currentVersion) => {
    let status;
    try {
      const response = await fetch(UPDATE_ENDPOINT, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ product: PRODUCT_ID, platform, currentVersion }),
      });
      // An error status with a JSON body is read like any other answer.
      status = updateStatusOf(await response.json(), currentVersion);
    } catch {
      status = { state: 'error', markup: html`${FAILED_TEXT}` };
    }
    setButtonBusy(false);
    setUpdateStatus(status.markup, status.state);
  });
}

/** Start-up step: binds the check button. */
export function bindUpdateCard() {
  document.getElementById('checkUpdateBtn')?.addEventListener('click', checkForUpdate);
}

let versionAsked = false;

/** Shows the running version and platform, asked of the host once: when the
 *  settings tab first opens. */
export function showRunningVersion() {
  if (versionAsked) return;
  versionAsked = true;
  const platform = detectPlatform();
  queryAppVersion((version) => {
    const line = document.getElementById('updateVersion');
    if (line) line.textContent = `${version} / ${platform}`;
  });
}
