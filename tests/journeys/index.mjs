// Every journey, in the order a family meets them.
export { firstStart } from './first-start.mjs';
export { reminder } from './reminder.mjs';
export { checkAndReading } from './check-reading.mjs';
export { backup } from './backup.mjs';
export { printing } from './print.mjs';
