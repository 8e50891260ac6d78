// The data sets the benchmarks seed, keyed by storage key, each ending on a
// given last day (a local date): a summer holiday five weeks in, and ten
// years of use. Both are made from a fixed seed, so every run sees the same.

const pad = (n) => String(n).padStart(2, '0');
const dayKey = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const TYPES = ['学习', '运动', '娱乐', '休息'];
const REPEATS = ['daily', 'weekday', 'weekend', 'once'];

function seeded(seed) {
  let state = seed;
  return () => (state = (state * 16807) % 2147483647) / 2147483647;
}

/**
 * The records of one data set.
 * @param {Date} lastDay the data set's last day: its check-ins and reading end there
 * @param {object} size
 */
function dataSet(lastDay, { days, tasks: taskCount, books, entries, routine, alarms: alarmCount, milestones, seed }) {
  const back = (i) => dayKey(new Date(lastDay.getFullYear(), lastDay.getMonth(), lastDay.getDate() - i));
  const random = seeded(seed);
  const tasks = Array.from({ length: taskCount }, (_, i) => ({ id: `t${i}`, name: `任务${i}`, target: '1页', emoji: '📝' }));
  const taskCheck = {};
  for (let i = 0; i < days; i++) taskCheck[back(i)] = Object.fromEntries(tasks.map((t) => [t.id, random() < 0.7]));
  const plans = Array.from({ length: books }, (_, i) => ({ id: `book${i}`, name: `书${i}`, mode: 'pages', daily: 10, total: 100000, startDate: back(days) }));
  const reading = Array.from({ length: entries }, (_, i) => ({ bookId: `book${i % books}`, date: back(Math.floor(random() * days)), amount: 1 + (i % 20) }));
  const schedule = Array.from({ length: routine }, (_, i) => ({
    time: `${pad(6 + (i % 16))}:00-${pad(6 + (i % 16))}:30`, content: `作息${i}`, emoji: '📖', type: TYPES[i % 4], day: ['每天', '工作日', '节假日'][i % 3],
  }));
  const alarms = Array.from({ length: alarmCount }, (_, i) => ({ time: `${pad(i % 24)}:${pad((i * 7) % 60)}`, content: `提醒${i}`, enabled: i % 5 !== 0, repeat: REPEATS[i % 4] }));
  const shortTermMilestones = Array.from({ length: milestones }, (_, i) => ({ date: back(milestones - i * 2), name: `里程碑${i}` }));
  return {
    qingchuan_schedule_v1: schedule,
    qingchuan_tasks_v1: tasks,
    qingchuan_alarms_v1: alarms,
    qingchuan_taskcheck_v1: taskCheck,
    qingchuan_reading_v1: reading,
    qingchuan_shortterm_v1: shortTermMilestones,
    qingchuan_readingplans_v1: plans,
    qingchuan_milestone_v1: {},
    qingchuan_profile_v1: { name: '小雨', gender: '女', birthday: '2016-09-01', stage: '三年级', startDate: back(35) },
  };
}

/** A holiday five weeks in: 36 days of check-ins for 8 tasks, 4 books with
 *  120 reading entries, 16 routine rows, 10 alarms, 10 milestones. */
export const HOLIDAY = { days: 36, tasks: 8, books: 4, entries: 120, routine: 16, alarms: 10, milestones: 10, seed: 5 };

/** Ten years: 3,650 days of check-ins for 20 tasks, 20,000 reading entries
 *  over 50 books, 500 routine rows, 200 alarms, 200 milestones. */
export const TEN_YEARS = { days: 3650, tasks: 20, books: 50, entries: 20000, routine: 500, alarms: 200, milestones: 200, seed: 11 };

/** @param {Date} lastDay */
export const holiday = (lastDay) => dataSet(lastDay, HOLIDAY);

/** @param {Date} lastDay */
export const tenYears = (lastDay) => dataSet(lastDay, TEN_YEARS);
