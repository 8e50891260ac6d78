// The desktop host's automatic backups on the data-management card: each
// backup's date, time and contents, newest first, 恢复 on those that can be
// read, and the button that shows their folder. A browser keeps no backups,
// and the area stays hidden there.
import { html, setMarkup } from '../lib/html.js';
import { afterRedraw } from '../lib/after-redraw.js';
import { hostBackupSettings } from '../lib/host.js';
import { backupList, openBackupFolder } from '../store/backups.js';
import { backupContentsText, backupTimeText, intervalText, restoreQuestion } from '../rules/backup-list.js';
import { restoreFromBackup } from './backup-card.js';

const TITLE = '自动备份';
const NOTE = (/** @type {string} */ interval) =>
  `修改数据后会自动备份（最多每 ${interval}一次），关闭窗口时和导入、恢复之前也会备份。`;
const OPEN_FOLDER = '📂 打开备份文件夹';
const FOLDER_NOT_OPENED = '无法打开备份文件夹';
const LOADING = '正在读取备份列表…';
const EMPTY = '还没有自动备份。';
const LIST_FAILED = '备份列表读取失败，请稍后重试';
const UNREADABLE = '无法读取，不能用来恢复';

function area() {
  return document.getElementById('backupArea');
}

/** @param {import('../rules/backup-list.js').BackupEntry} entry */
function entryMarkup(entry) {
  const time = backupTimeText(entry);
  if (!entry.counts) {
    return html`<li class="backup-item unreadable"><span class="backup-when">${time}</span><span class="backup-what">${UNREADABLE}</span></li>`;
  }
  return html`<li class="backup-item"><span class="backup-when">${time}</span><span class="backup-what">${backupContentsText(entry.counts)}</span><button type="button" class="btn small soft" data-restore-backup="${entry.name}" aria-label="${`恢复 ${time} 的备份`}">恢复</button></li>`;
}

function listMarkup() {
  const { status, entries } = backupList();
  if (status === 'loading') return html`<p class="backup-status">${LOADING}</p>`;
  if (status === 'failed') return html`<p class="backup-status">${LIST_FAILED}</p>`;
  if (entries.length === 0) return html`<p class="backup-status">${EMPTY}</p>`;
  return html`<ul class="backup-items">${entries.map(entryMarkup)}</ul>`;
}

/** Draws the list of backups as last read; in a browser the area stays hidden. */
export function renderBackupList() {
  const box = area();
  const settings = hostBackupSettings();
  if (!box || !settings) return;
  box.hidden = false;
  setMarkup(box, html`<div class="backup-head"><h4 class="backup-title">${TITLE}</h4><button type="button" class="btn small soft" data-open-backups>${OPEN_FOLDER}</button></div>
<p class="backup-note">${NOTE(intervalText(settings.intervalMs))}</p>
${listMarkup()}`);
}

// One restore at a time: a second click while the first is asking or writing
// is ignored.
let restoring = false;

/**
 * Asks, then restores the listed backup `name` after a backup of the
 * current data.
 * @param {string} name
 */
async function restoreListed(name) {
  const entry = backupList().entries.find((listed) => listed.name === name);
  if (restoring || !entry?.counts || !confirm(restoreQuestion(entry, entry.counts))) return;
  restoring = true;
  try {
    const message = await restoreFromBackup(entry, { backUpFirst: true });
    if (message !== null) afterRedraw(() => alert(message));
  } finally {
    restoring = false;
  }
}

/** One click listener on the backups area: 恢复 and the folder button. */
export function bindBackupList() {
  area()?.addEventListener('click', (event) => {
    const target = event.target instanceof Element ? event.target : null;
    const restore = target?.closest('[data-restore-backup]');
    if (restore instanceof HTMLElement && restore.dataset.restoreBackup) {
      restoreListed(restore.dataset.restoreBackup);
    } else if (target?.closest('[data-open-backups]')) {
      openBackupFolder().catch(() => alert(FOLDER_NOT_OPENED));
    }
  });
}
