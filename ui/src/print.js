// Print sheets: the routine, the daily tasks and the milestones as titled
// tables between a header with the logo and a footer, composed into the hidden
// print area and handed to the print dialog. The sheets read the saved records,
// never the settings editor's unsaved draft.
import { state, isPlainObject } from './store.js';
import { html, markup } from './html.js';
import { hostInvoke, isDesktopHost } from './host.js';

export const NOTHING_TICKED_TEXT = '请至少勾选一个要打印的模块';
const LOGO_SRC = './assets/icons/icon-192.png';
const BRAND = '晴川历';

// Fixed order of the blocks on the sheet; each has its own tick box.
const MODULES = [
  {
    box: 'printSchedule',
    record: 'schedule',
    suffix: ' 的作息表',
    columns: ['重复', '时间', '内容', '分类'],
    // A row without emoji keeps the single space, so the content column lines up.
    cells: (row) => [cellText(row.day) || '每天', cellText(row.time), cellText(row.emoji) + ' ' + cellText(row.content), cellText(row.type)],
  },
  {
    box: 'printTasks',
    record: 'tasks',
    suffix: ' 的每日任务',
    columns: ['任务', '目标'],
    cells: (row) => [cellText(row.name), cellText(row.target)],
  },
  {
    box: 'printMilestones',
    record: 'shortTermMilestones',
    suffix: ' 的短期里程碑',
    columns: ['截止日期', '目标'],
    cells: (row) => [cellText(row.date), cellText(row.name)],
  },
];

// Records may come from damaged storage or an imported file: only texts and
// numbers print, anything else prints as an empty cell.
function cellText(value) {
  return typeof value === 'string' || typeof value === 'number' ? String(value) : '';
}

/** The name the sheets carry: the profile's name, or "我" when there is none. */
export function printName(profile) {
  const name = isPlainObject(profile) ? cellText(profile.name) : '';
  return name || '我';
}

/**
 * The blocks of the sheet in their fixed order, only the ticked ones.
 * `records` holds the saved lists and the profile; `ticked` maps a tick box id
 * (printSchedule, printTasks, printMilestones) to a boolean.
 * Each block is { title, columns, rows } with rows as lists of cell texts.
 */
export function printBlocks(records, ticked) {
  const name = printName(records.profile);
  return MODULES.filter((module) => ticked[module.box]).map((module) => {
    const list = Array.isArray(records[module.record]) ? records[module.record] : [];
    return {
      title: name + module.suffix,
      columns: module.columns,
      rows: list.map((row) => module.cells(isPlainObject(row) ? row : {})),
    };
  });
}

/** The markup of the whole sheet: header, blocks, footer. Every text is escaped. */
export function printSheetMarkup(blocks, footerText) {
  return markup(html`<div class="pm-header"><img class="pm-logo" src="${LOGO_SRC}" alt=""><span class="pm-brand">${BRAND}</span></div>${blocks.map(
    (block) => html`<div class="pm-block"><h2 class="pm-title">${block.title}</h2><table class="pm-table"><thead><tr>${block.columns.map(
      (column) => html`<th>${column}</th>`,
    )}</tr></thead><tbody>${block.rows.map((row) => html`<tr>${row.map((cell) => html`<td>${cell}</td>`)}</tr>`)}</tbody></table></div>`,
  )}<div class="pm-footer">${footerText}</div>`);
}

function tickedBoxes() {
  const ticked = {};
  for (const module of MODULES) ticked[module.box] = Boolean(document.getElementById(module.box)?.checked);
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
  area.innerHTML = printSheetMarkup(blocks, footerText);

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
  for (const module of MODULES) {
    const box = document.getElementById(module.box);
    if (box) box.checked = true;
  }
  document.getElementById('printModuleBtn')?.addEventListener('click', printSelectedModules);
}
