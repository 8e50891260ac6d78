// What the card-shadow tests in both engines share: the shadow the picture
// stands in for, as box-shadow rules put back under the page's own, and a
// few records that fill the tabs with cards.

export const BOX_SHADOW_RULES = [
  '.card::before { content: none !important; }',
  '.card { box-shadow: 0 4px 14px rgba(0, 0, 0, 0.06), 0 1px 3px rgba(0, 0, 0, 0.04); }',
];

export const CARD_RECORDS = {
  qingchuan_profile_v1: { name: '小雨', startDate: '2026-07-01' },
  qingchuan_schedule_v1: [
    { time: '07:30-08:00', content: '起床', emoji: '🌅', type: '休息' },
    { time: '08:00-09:00', content: '晨读', emoji: '📖', type: '学习' },
  ],
  qingchuan_tasks_v1: [{ id: 'hw', name: '暑假作业', target: '≥5页', emoji: '📝' }],
};
