// The text set: brand, footer, hints, pomodoro tips, guide and tour texts and
// page metadata. Readers always get a deep copy, so none can change it for another.
import { CREDITS_ORIGIN } from './build-config.js';
import { deepCopy } from './copy.js';

const FOOTER_HTML =
  '<p class="credits-line">晴川历由晴川小组的爸爸妈妈们利用业余时间开发，并在「晴川手记」视频频道分享制作过程。</p>' +
  '<p class="credits-line">晴川工作室 出品</p>' +
  '<p class="credits-links">' +
  `<a href="${CREDITS_ORIGIN}/feedback" target="_blank" rel="noopener">〔用户反馈〕</a> ` +
  `<a href="${CREDITS_ORIGIN}/releases" target="_blank" rel="noopener">〔全平台版本历史〕</a> ` +
  `<a href="${CREDITS_ORIGIN}/legal" target="_blank" rel="noopener">〔协议和声明〕</a>` +
  '</p>' +
  '<br>'.repeat(8);

const TEXTS = Object.freeze({
  brand: { logo: './assets/icons/logo.png', name: '晴川历' },
  footer: '© 2026 晴川工作室 · 数据只保存在本机 · 过好每一天，从晴川历开始',
  footerHtml: FOOTER_HTML,
  guide: {
    welcomeSub: '欢迎使用！本系统无需注册登陆。开始你的规划吧。',
    step2Sub: '这些信息会显示在标题栏，可随时修改。',
    step3Sub: '一键载入示例数据，也可从空白开始。',
    doneSub: '准备好啦，开启功能引导。',
  },
  tour: [
    { title: '个人档案', text: '个人信息在这里维护，同步出现在标题栏。有了名字引导页将不再自动弹出。' },
    { title: '作息表', text: '按天或按周安排作息。点时间可弹出选择器修改时段，改动点「保存设置」才生效。' },
    { title: '每日任务', text: '每天要完成的任务与目标量（如阅读≥30分钟），在打卡页勾选完成。' },
    { title: '闹钟时间表', text: '定时提醒。从今日作息表一键添加的闹钟会显示在这里，可单独开关或调整。' },
    { title: '短期里程碑', text: '目标节点（如暑假作业完成50%），到期可在打卡页标记达成。' },
    { title: '阅读计划', text: '制定阅读计划，阅读页做记录自动汇总读书进度和成果。' },
    { title: '打印', text: '勾选模块一键生成带姓名、格式统一的打印稿。' },
    {
      title: '数据管理',
      text: '导出可备份全部设置与记录；导入会覆盖当前数据；“恢复默认”重置作息/任务等为示范数据，但保留阅读记录，谨慎操作。使用前先导出数据。',
    },
  ],
  alarmHint: '📱 今日作息表中可一键添加闹钟',
  rateHint: '完成率 ≥80% 优秀 · 60%-80% 良好 · <60% 需要调整节奏',
  settingsHint:
    '设置说明：增删改先记在草稿，点「保存设置」才生效；点「撤销本次修改」放弃未保存的改动。打卡和阅读记录不受影响。',
  pomodoro: ['专注25分钟，休息5分钟，循环进行', '把手机/平板放远一点', '休息时起来动一动、喝口水、看看远处', '一天完成 4 个番茄就非常棒啦！'],
  readEmpty: '让读完的书越来越多吧，加油！📖',
  seo: {
    title: '晴川历 - 本地优先的个人效率助手',
    description:
      '晴川历是一款本地优先的个人效率管理工具，统一管理作息、任务、打卡、阅读与里程碑，数据只存在你自己的设备上，不注册、不上云。',
    keywords: '晴川历,个人效率,作息管理,任务打卡,阅读计划,里程碑,本地优先,隐私保护,时间管理',
    ogTitle: '晴川历 qingchuan',
    ogDescription: '本地优先的个人效率助手：作息、任务、打卡、阅读一处搞定，数据只属于你。',
    ogImage: './assets/icons/icon-512.png',
  },
});

/** A fresh copy of the whole text set. */
export function getTexts() {
  return deepCopy(TEXTS);
}
