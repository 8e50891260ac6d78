// Print sheets: the routine, the daily tasks and the milestones as titled
// tables between a header with the logo and a footer, composed into the hidden
// print area and handed to the print dialog. The sheets read the saved records,
// never the settings editor's unsaved draft.
import { html, setMarkup } from '../lib/html.js';
import { hostInvoke, isDesktopHost } from '../lib/host.js';
import { state } from '../store/store.js';
import { PRINT_BOXES, printBlocks } from '../rules/print.js';

export const NOTHING_TICKED_TEXT = '请至少勾选一个要打印的模块';
const LOGO_SRC = './assets/icons/icon-192.png';
const BRAND = '晴川历';

/**
 * The markup of the whole sheet: header, blocks, footer. Every text is escaped.
 * @param {ReturnType<typeof printBlocks>} blocks
 * @param {string} footerText
 */
export function printSheetMarkup(blocks, footerText) {
  return html`<div class="pm-header"><img class="pm-logo" src="${LOGO_SRC}" alt=""><span class="pm-brand">${BRAND}</span></div>${blocks.map(
    (block) => html`<div class="pm-block"><h2 class="pm-title">${block.title}</h2><table class="pm-table"><thead><tr>${block.columns.map(
      (column) => html`<th>${column}</th>`,
    )}</tr></thead><tbody>${block.rows.map((row) => html`<tr>${row.map((cell) => html`<td>${cell}</td>`)}</tr>`)}</tbody></table></div>`,
  )}<div class="pm-footer">${footerText}</div>`;
}

function tickedBoxes() {
  /** @type {Record<string, boolean>} */
  const ticked = {};
  for (const box of PRINT_BOXES) ticked[box] = /** @type {HTMLInputElement | null} */ (document.getElementById(box))?.checked === true;
  return ticked;
}

/** The click action of the print button: compose the sheet and open the print dialog. */
export function printSelectedModules() {
  const blocks = printBlocks(state, tickedBoxes());
  if (blocks.length === 0) {
    alert(NOTHING_TICKED_TEXT);
    return;
  }
  const area = document.getElementById('printModuleArea');
  if (!area) return;
  const footerText = (document.getElementById('footer')?.textContent ?? '').trim();
  setMarkup(area, printSheetMarkup(blocks, footerText));

  const body = document.body;
  // The rich footer is hidden while printing, which can shorten the page and
  // move a view scrolled to its end; it goes back to where it was.
  const scroller = document.scrollingElement;
  const scrolledTo = scroller?.scrollTop ?? 0;
  body.classList.add('printing-module');
  const finish = () => {
    body.classList.remove('printing-module');
    window.removeEventListener('afterprint', finish);
    if (scroller) scroller.scrollTop = scrolledTo;
  };
  if (isDesktopHost()) {
    // In the desktop host print() returns before the job has drawn its pages,
    // so the host runs the job and answers once it has finished or the dialog
    // was cancelled; the sheet stays until then.
    hostInvoke('print.run').catch(() => {}).finally(finish);
    return;
  }
  window.addEventListener('afterprint', finish);
  try {
    window.print();
  } finally {
    // A browser may fire no afterprint when the dialog is cancelled, but its
    // print() returns only once the dialog has closed.
    finish();
  }
}

export function bindPrint() {
  // The tick boxes are not saved: every load starts with all three ticked,
  // even where the browser would restore form state on a reload.
  for (const id of PRINT_BOXES) {
    const box = /** @type {HTMLInputElement | null} */ (document.getElementById(id));
    if (box) box.checked = true;
  }
  document.getElementById('printModuleBtn')?.addEventListener('click', printSelectedModules);
}
