// Printing from the settings tab: the print dialog opens, and once it is
// closed the window is as it was, with nothing stored or lost.
import assert from 'node:assert/strict';

export const printing = {
  title: 'the print dialog opens and closes, and the page is restored',
  records: () => ({
    qingchuan_profile_v1: { name: '小雨' },
    qingchuan_schedule_v1: [
      { time: '07:30-08:00', content: '起床洗漱', emoji: '🌅', type: '休息', day: '每天' },
      { time: '08:00-09:00', content: '暑假作业', emoji: '📝', type: '学习', day: '工作日' },
    ],
    qingchuan_tasks_v1: [{ id: 'hw', name: '暑假作业', target: '≥5页', emoji: '📝' }],
    qingchuan_shortterm_v1: [{ date: '2026-08-15', name: '暑假作业完成50%' }],
  }),
  steps: [
    ['🖨️ 打印选中内容 opens the print dialog; after it closes the window looks as before', async (app) => {
      await app.click('.nav-btn[data-tab="settings"]');
      const before = await app.storage();
      assert.deepEqual(await app.printFrom('#printModuleBtn'), { opened: true, closed: true, unchanged: true });
      assert.deepEqual(await app.storage(), before);
    }],
  ],
};
