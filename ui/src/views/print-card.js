// Print sheets: the routine, the daily tasks and the milestones as titled
// tables, and the weekly report for the parent, between a header with the
// logo and a footer, composed into the hidden print area and handed to the
// print dialog. The sheets read the saved records, never the settings
// editor's unsaved draft.
import { todayKey } from '../lib/calendar.js';
import { html, setMarkup } from '../lib/html.js';
import { hostInvoke, isDesktopHost } from '../lib/host.js';
import { state } from '../store/store.js';
import { holidayFiguresOn, holidayReadingOn } from '../store/derived.js';
import { PRINT_BOXES, printBlocks } from '../rules/print.js';
import { weekReport } from '../rules/week-report.js';

export const NOTHING_TICKED_TEXT = '请至少勾选一个要打印的模块';
const LOGO_SRC = './assets/icons/icon-192.png';
const BRAND = '晴川历';
// The report's tick box starts unticked: the sheets printed so far stay as
// they were unless the report is asked for.
const REPORT_BOX = 'printReport';

/**
 * @param {string[]} columns
 * @param {string[][]} rows
 * @param {string[][]} [foot]
 * @param {string} [extraClass]
 */
function tableMarkup(columns, rows, foot = [], extraClass = '') {
  const cells = (/** @type {string[]} */ row) => row.map((cell) => html`<td>${cell}</td>`);
  return html`<table class="pm-table${extraClass}"><thead><tr>${columns.map((column) => html`<th>${column}</th>`)}</tr></thead><tbody>${rows.map(
    (row) => html`<tr>${cells(row)}</tr>`,
  )}</tbody>${foot.length > 0 ? html`<tfoot>${foot.map((row) => html`<tr><th>${row[0]}</th>${cells(row.slice(1))}</tr>`)}</tfoot>` : ''}</table>`;
}

/** @param {ReturnType<typeof weekReport>} report */
function reportMarkup(report) {
  const [days, ...others] = report.tables;
  const part = (/** @type {typeof days} */ table, /** @type {string} */ extraClass) =>
    html`<div class="pm-part"><h3 class="pm-sub">${table.heading}</h3>${
      table.rows.length > 0 ? tableMarkup(table.columns, table.rows, table.foot, extraClass) : html`<p class="pm-empty">${table.empty}</p>`
    }</div>`;
  return html`<div class="pm-report"><h2 class="pm-title">${report.title}</h2>${report.lines.map((line) => html`<p class="pm-line">${line}</p>`)}${part(
    days,
    ' pm-week',
  )}${others.map((table) => part(table, ''))}</div>`;
}

/**
 * The markup of the whole sheet: header, blocks, the weekly report when
 * asked for, footer. Every text is escaped.
 * @param {ReturnType<typeof printBlocks>} blocks
 * @param {ReturnType<typeof weekReport> | null} report
 * @param {string} footerText
 */
export function printSheetMarkup(blocks, report, footerText) {
  return html`<div class="pm-header"><img class="pm-logo" src="${LOGO_SRC}" alt=""><span class="pm-brand">${BRAND}</span></div>${blocks.map(
    (block) => html`<div class="pm-block"><h2 class="pm-title">${block.title}</h2>${tableMarkup(block.columns, block.rows)}</div>`,
  )}${report ? reportMarkup(report) : ''}<div class="pm-footer">${footerText}</div>`;
}

/** The weekly report as of now, from the kept holiday figures. */
function currentReport() {
  const today = todayKey();
  return weekReport(state, holidayFiguresOn(today), holidayReadingOn(today), today);
}

function tickedBoxes() {
  /** @type {Record<string, boolean>} */
  const ticked = {};
  for (const box of [...PRINT_BOXES, REPORT_BOX]) ticked[box] = /** @type {HTMLInputElement | null} */ (document.getElementById(box))?.checked === true;
  return ticked;
}

/** The click action of the print button: compose the sheet and open the print dialog. */
export function printSelectedModules() {
  printSheets(tickedBoxes());
}

/**
 * Composes the sheets of the ticked boxes (a map from tick box id to a
 * boolean) and prints them.
 * @param {Record<string, boolean>} ticked
 */
function printSheets(ticked) {
  const blocks = printBlocks(state, ticked);
  const report = ticked[REPORT_BOX] ? currentReport() : null;
  if (blocks.length === 0 && !report) {
    alert(NOTHING_TICKED_TEXT);
    return;
  }
  const area = document.getElementById('printModuleArea');
  if (!area) return;
  const footerText = (document.getElementById('footer')?.textContent ?? '').trim();
  setMarkup(area, printSheetMarkup(blocks, report, footerText));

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
  // The tick boxes are not saved: every load starts with the three sheets
  // ticked and the report not, even where the browser would restore form
  // state on a reload.
  for (const id of [...PRINT_BOXES, REPORT_BOX]) {
    const box = /** @type {HTMLInputElement | null} */ (document.getElementById(id));
    if (box) box.checked = id !== REPORT_BOX;
  }
  document.getElementById('printModuleBtn')?.addEventListener('click', printSelectedModules);
  // The check tab's shortcut prints the report alone, whatever is ticked here.
  document.getElementById('printReportBtn')?.addEventListener('click', () => printSheets({ [REPORT_BOX]: true }));
}
