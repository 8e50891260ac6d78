// Print sheets: which blocks the sheet holds and the texts of their cells.
// The sheets read the saved records, never the settings editor's draft.
import { fieldText, isPlainObject } from './fields.js';

/**
 * @typedef {object} PrintModule
 * @property {string} box the id of its tick box
 * @property {'schedule' | 'tasks' | 'shortTermMilestones'} record
 * @property {string} suffix
 * @property {string[]} columns
 * @property {(row: Record<string, any>) => string[]} cells
 */

// Fixed order of the blocks on the sheet; each has its own tick box.
/** @type {PrintModule[]} */
const MODULES = [
  {
    box: 'printSchedule',
    record: 'schedule',
    suffix: ' 的作息表',
    columns: ['重复', '时间', '内容', '分类'],
    // A row without emoji keeps the single space, so the content column lines up.
    cells: (row) => [fieldText(row.day) || '每天', fieldText(row.time), fieldText(row.emoji) + ' ' + fieldText(row.content), fieldText(row.type)],
  },
  {
    box: 'printTasks',
    record: 'tasks',
    suffix: ' 的每日任务',
    columns: ['任务', '目标'],
    cells: (row) => [fieldText(row.name), fieldText(row.target)],
  },
  {
    box: 'printMilestones',
    record: 'shortTermMilestones',
    suffix: ' 的短期里程碑',
    columns: ['截止日期', '目标'],
    cells: (row) => [fieldText(row.date), fieldText(row.name)],
  },
];

/** The ids of the tick boxes, in the sheet's order. */
export const PRINT_BOXES = Object.freeze(MODULES.map((module) => module.box));

/**
 * The name the sheets carry: the profile's name, or "我" when there is none.
 * @param {unknown} profile
 */
export function printName(profile) {
  const name = isPlainObject(profile) ? fieldText(profile.name) : '';
  return name || '我';
}

/**
 * The blocks of the sheet in their fixed order, only the ticked ones.
 * `records` holds the saved lists and the profile; `ticked` maps a tick box id
 * (printSchedule, printTasks, printMilestones) to a boolean.
 * Each block is { title, columns, rows } with rows as lists of cell texts.
 * @param {{ profile: unknown, schedule: unknown, tasks: unknown, shortTermMilestones: unknown }} records
 * @param {Record<string, boolean>} ticked
 */
export function printBlocks(records, ticked) {
  const name = printName(records.profile);
  return MODULES.filter((module) => ticked[module.box]).map((module) => {
    const value = records[module.record];
    const list = Array.isArray(value) ? value : [];
    return {
      title: name + module.suffix,
      columns: module.columns,
      rows: list.map((row) => module.cells(isPlainObject(row) ? row : {})),
    };
  });
}
