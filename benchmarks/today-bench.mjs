// Cost of the today tab's rules and of one reminder-poller tick with far more
// data than a family would ever enter: 2,000 alarms and a 200-row routine.
// Prints figures; it asserts nothing. The poller runs every second for the
// life of the page, so a tick should stay far below a millisecond; the
// reminder list and the added-look of every routine row should stay well under
// one frame (16 ms).
//
//   node benchmarks/today-bench.mjs [rounds]
import { performance } from 'node:perf_hooks';
import { createReminderMemory, findRowAlarm, takeDueAlarm, todayReminderList } from '../ui/src/rules/alarms.js';

const ROUNDS = Number(process.argv[2]) || 200;
const ALARMS = 2000;
const ROWS = 200;
const pad = (n) => String(n).padStart(2, '0');
const clock = (minute) => `${pad(Math.floor(minute / 60) % 24)}:${pad(minute % 60)}`;
const REPEATS = ['daily', 'weekday', 'weekend', 'once'];

const alarms = Array.from({ length: ALARMS }, (_, i) => ({
  time: clock((i * 7) % 1440),
  content: `提醒 ${i}`,
  enabled: i % 5 !== 0,
  repeat: REPEATS[i % REPEATS.length],
}));
const rows = Array.from({ length: ROWS }, (_, i) => ({
  time: `${clock(360 + i * 5)}-${clock(365 + i * 5)}`,
  content: `作息 ${i}`,
  emoji: '📌',
  type: '学习',
}));
const moment = new Date(2026, 7, 5, 10, 29, 40);

function measure(name, run) {
  for (let i = 0; i < 5; i++) run(i);
  const times = [];
  const cpuStart = process.cpuUsage();
  for (let i = 0; i < ROUNDS; i++) {
    const t0 = performance.now();
    run(i);
    times.push(performance.now() - t0);
  }
  const cpu = process.cpuUsage(cpuStart);
  times.sort((a, b) => a - b);
  const cpuPerRun = (cpu.user + cpu.system) / 1000 / ROUNDS;
  console.log(
    `${name.padEnd(44)} cpu/run ${cpuPerRun.toFixed(3)} ms   min ${times[0].toFixed(3)} ms   median ${times[times.length >> 1].toFixed(3)} ms`,
  );
}

console.log(`${ALARMS} alarms, ${ROWS} routine rows, ${ROUNDS} rounds`);
// A fresh memory each round, on a minute with a due alarm: the costliest tick.
measure('poller tick (announcing minute)', () => takeDueAlarm(createReminderMemory(), alarms, new Date(2026, 7, 5, 0, 7, 0)));
// The usual tick: the minute was already announced, so it ends early.
const spent = createReminderMemory();
takeDueAlarm(spent, alarms, new Date(2026, 7, 5, 0, 7, 0));
measure('poller tick (minute already announced)', () => takeDueAlarm(spent, alarms, new Date(2026, 7, 5, 0, 7, 30)));
measure('poller tick (no alarm this minute)', () => takeDueAlarm(createReminderMemory(), alarms, new Date(2026, 7, 5, 0, 1, 0)));
measure("today's reminder list (sort + states)", () => todayReminderList(alarms, moment));
measure('added look of every routine row', () => {
  for (const row of rows) findRowAlarm(alarms, row);
});
