// Tells the user, once and without blocking, that a change could not be saved
// on this device, so nobody relies on data that will be gone at the next start.
import { onSaveFailure } from '../store/store.js';

export const SAVE_WARNING_TEXT = '⚠️ 数据未能保存到本机（存储空间已满或不可用），关闭后本次修改会丢失。请尽快在「设置 → 数据管理」导出备份。';

function showSaveWarning() {
  if (document.getElementById('saveWarning')) return;
  const bar = document.createElement('div');
  bar.id = 'saveWarning';
  bar.className = 'save-warning';
  bar.setAttribute('role', 'alert');
  const text = document.createElement('span');
  text.textContent = SAVE_WARNING_TEXT;
  const close = document.createElement('button');
  close.type = 'button';
  close.className = 'save-warning-close';
  close.setAttribute('aria-label', '知道了');
  close.textContent = '知道了';
  close.addEventListener('click', () => bar.remove());
  bar.append(text, close);
  document.body.appendChild(bar);
}

export function bindSaveWarning() {
  onSaveFailure(showSaveWarning);
}
