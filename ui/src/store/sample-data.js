// The built-in data set: the first start without stored data, the welcome
// guide's "载入示例数据" and "恢复默认" all take deep copies of it.
import { deepCopy } from '../lib/copy.js';

const FAMILY = '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}'; // man ZWJ woman ZWJ girl

const SAMPLE = Object.freeze({
  schedule: [
    { time: '07:30-08:00', content: '起床、洗漱、早餐', emoji: '🌅', type: '休息' },
    { time: '08:00-08:30', content: '晨读（古诗/课文20分钟）', emoji: '📖', type: '学习' },
    { time: '08:30-09:30', content: '暑假作业/口算/练字', emoji: '\u270F\uFE0F', type: '学习' },
    { time: '09:30-10:00', content: '休息、吃水果', emoji: '🍎', type: '休息' },
    { time: '10:00-11:00', content: '户外运动（跳绳/骑车/球类）', emoji: '💪', type: '运动' },
    { time: '11:00-12:00', content: '自由兴趣（画画/积木）', emoji: '🎨', type: '娱乐' },
    { time: '12:00-14:00', content: '午餐+午睡', emoji: '😴', type: '休息' },
    { time: '14:30-15:30', content: '阅读30分钟+英语启蒙', emoji: '📚', type: '学习' },
    { time: '15:30-16:10', content: '动画片（限40分钟内）', emoji: '📺', type: '娱乐' },
    { time: '16:30-17:30', content: '自由玩耍/家务小帮手', emoji: '🧸', type: '娱乐' },
    { time: '19:30-20:30', content: '亲子阅读/讲故事', emoji: FAMILY, type: '学习' },
    { time: '21:00', content: '睡觉', emoji: '🛌', type: '休息' },
  ],
  tasks: [
    { id: 'hw', name: '暑假作业', target: '≥5页', emoji: '📝' },
    { id: 'math', name: '口算', target: '1页', emoji: '🔢' },
    { id: 'write', name: '练字', target: '1页', emoji: '\u{1F58A}\uFE0F' },
    { id: 'read', name: '阅读', target: '≥30分钟', emoji: '📖' },
    { id: 'sport', name: '户外运动', target: '30分钟以上', emoji: '💪' },
    { id: 'screen', name: '电子产品', target: '≤40分钟', emoji: '📺' },
  ],
  alarms: [
    { time: '07:30', content: '起床晨读', enabled: true, repeat: 'daily' },
    { time: '09:00', content: '上午学习开始', enabled: true, repeat: 'daily' },
    { time: '10:30', content: '户外运动', enabled: true, repeat: 'daily' },
    { time: '15:00', content: '下午学习开始', enabled: true, repeat: 'daily' },
    { time: '19:30', content: '亲子阅读', enabled: true, repeat: 'daily' },
    { time: '21:00', content: '睡觉', enabled: true, repeat: 'daily' },
  ],
  shortTermMilestones: [
    { date: '2026-08-15', name: '暑假作业完成50%' },
    { date: '2026-08-25', name: '暑假作业全部完成' },
    { date: '2026-08-31', name: '开学准备（作息调整+整理书包）' },
  ],
  readingPlans: [
    { id: 'book1', name: '父与子', mode: 'pages', daily: 15, total: 200, startDate: '2026-08-01' },
    { id: 'book2', name: '西游记少儿版', mode: 'chapters', daily: 2, total: 40, startDate: '2026-08-01' },
  ],
});

/**
 * A fresh deep copy of one list of the sample set. Milestones carry only
 * their date and name.
 * @param {string} name
 * @returns {any[]}
 */
export function sampleList(name) {
  if (name === 'shortTermMilestones') {
    return SAMPLE.shortTermMilestones.map(({ date, name: title }) => ({ date, name: title }));
  }
  return deepCopy(SAMPLE[/** @type {keyof typeof SAMPLE} */ (name)]);
}
