// Printing on the real host prints the sheet the page built: the host runs the
// print job and the page keeps its sheet until the job has finished. GTK's
// "Print to File" printer, chosen through the host's test-only switch, writes
// the job as a PDF whose text is read back with pdftotext.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';

import { HostSession, makeHome, requirePrerequisites, startDesktop, waitFor } from './lib/host-session.mjs';
import { Window } from './lib/journey.mjs';
import { printThroughDialog } from './lib/print-dialog.mjs';

// The host runs on the wall clock, so the weekly report's week is this one.
const pad = (n) => String(n).padStart(2, '0');
const keyOf = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const TODAY = new Date();
const MONDAY = new Date(TODAY.getFullYear(), TODAY.getMonth(), TODAY.getDate() - ((TODAY.getDay() + 6) % 7));
const SUNDAY = new Date(MONDAY.getFullYear(), MONDAY.getMonth(), MONDAY.getDate() + 6);

const RECORDS = {
  qingchuan_profile_v1: { name: '小雨', startDate: keyOf(MONDAY) },
  qingchuan_taskcheck_v1: { [keyOf(TODAY)]: { hw: true } },
  qingchuan_schedule_v1: [
    { time: '07:30-08:00', content: '起床洗漱', emoji: '🌅', type: '休息', day: '每天' },
    { time: '08:00-09:00', content: '暑假作业', emoji: '📝', type: '学习', day: '工作日' },
  ],
  qingchuan_tasks_v1: [{ id: 'hw', name: '口算练习', target: '1页', emoji: '🔢' }],
  qingchuan_shortterm_v1: [{ date: '2026-08-15', name: '读完西游记' }],
};

// What the settings tab shows around the print card, never on the sheet.
const SETTINGS_TEXTS = ['保存设置', '个人档案', '打印选中内容', '恢复默认', '数据管理'];

/** The PDF's text; pdftotext writes some ideographs as their Kangxi radicals. */
function pdfText(file) {
  return spawnSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' }).stdout.normalize('NFKC');
}

describe('printing on the desktop host', () => {
  let home;
  let desktop;
  let page;
  let pdf;

  before(async () => {
    requirePrerequisites();
    home = makeHome();
    desktop = await startDesktop(home);
    pdf = join(home.root, 'printed.pdf');
    page = new Window(await HostSession.start(desktop, { args: [`--print-to-file=${pdf}`] }));
    await page.seed(RECORDS);
    await page.click('.nav-btn[data-tab="settings"]');
  });

  after(async () => {
    await page?.close();
    await desktop?.stop();
    home?.remove();
  });

  const print = (key) => printThroughDialog({
    session: page.session, env: desktop.env, scratch: home.root, click: (selector) => page.click(selector),
  }, '#printModuleBtn', key);

  async function tick(boxes) {
    await page.execute(`for (const [id, on] of Object.entries(arguments[0])) document.getElementById(id).checked = on;`, boxes);
  }

  const cases = [
    {
      name: 'all three blocks',
      boxes: { printSchedule: true, printTasks: true, printMilestones: true, printReport: false },
      present: ['小雨 的作息表', '07:30-08:00', '起床洗漱', '暑假作业', '小雨 的每日任务', '口算练习', '小雨 的短期里程碑', '读完西游记'],
      absent: [],
    },
    {
      name: 'the tasks alone',
      boxes: { printSchedule: false, printTasks: true, printMilestones: false, printReport: false },
      present: ['小雨 的每日任务', '口算练习'],
      absent: ['的作息表', '起床洗漱', '的短期里程碑', '读完西游记', '的本周报告'],
    },
    {
      name: 'the weekly report alone',
      boxes: { printSchedule: false, printTasks: false, printMilestones: false, printReport: true },
      present: ['小雨 的本周报告', keyOf(MONDAY), keyOf(SUNDAY), '每日打卡', '口算练习', '✓', '完成率', '本周没有阅读记录', '本周里程碑', '连续打卡'],
      absent: ['的作息表', '的每日任务', '起床洗漱'],
    },
  ];

  for (const { name, boxes, present, absent } of cases) {
    test(`printing ${name} to a PDF gives the print sheet on A4, and the window is as before`, async () => {
      rmSync(pdf, { force: true });
      await tick(boxes);
      const result = await print('Return');
      assert.deepEqual(result, { opened: true, closed: true, unchanged: true, sheetWhileOpen: true });
      await waitFor('the PDF', () => existsSync(pdf) && statSync(pdf).size > 0);
      const text = pdfText(pdf);
      for (const expected of present) assert.ok(text.includes(expected), `missing "${expected}" in:\n${text}`);
      for (const unexpected of [...absent, ...SETTINGS_TEXTS]) assert.ok(!text.includes(unexpected), `"${unexpected}" printed:\n${text}`);
      assert.match(spawnSync('pdfinfo', [pdf], { encoding: 'utf8' }).stdout, /Page size:\s+595(\.\d+)? x 842(\.\d+)? pts \(A4\)/);
    });
  }

  test('a cancelled print dialog prints nothing and leaves the window as before', async () => {
    rmSync(pdf, { force: true });
    await tick({ printSchedule: true, printTasks: true, printMilestones: true, printReport: true });
    const result = await print('Escape');
    assert.deepEqual(result, { opened: true, closed: true, unchanged: true, sheetWhileOpen: true });
    assert.equal(existsSync(pdf), false);
  });
});
