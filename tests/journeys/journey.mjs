// The main user journeys are written once, against an engine, and run on both
// engines the planner meets: Chromium (tests/e2e/journeys.test.mjs) and the
// real host on WebKitGTK (tests/integration/journeys-*.test.mjs).
//
// An engine is the app in one window with storage of its own:
//   open()                 starts the app on empty storage (a first start)
//   seed(records)          stores the records, then restarts the page on them
//   restart()              closes the app and starts it again on the same storage
//   stop()                 closes it for good and removes what it made
//   click(selector)        waits for the element to be shown and clicks it
//   type(selector, text)   empties a field and types into it
//   text(selector)         the element's text, or null
//   run(fn, arg)           runs fn(arg) in the page; returns its (JSON) value
//   storage()              every stored record, parsed where it is JSON
//   acceptDialog()         accepts the next alert or confirm; returns its text
//   clock()                the time the planner goes by: { key, utcKey, weekday, hh, mm, ss, ms }
//   waitUntil(what, probe, ms)  lets the engine's time pass until probe() is truthy
//   letTimePass(ms)
//   notifications()        the desktop notifications shown so far: [{ summary, body }]
//   downloaded(name)       waits for a whole file in the downloads folder; { path, bytes }
//   downloads()            the names in the downloads folder
//   chooseFile(selector, path)  hands a file to a file input, as the file chooser does
//   printFrom(selector)    clicks a print button and closes the print dialog:
//                          { opened, closed, unchanged } (unchanged: the window
//                          looks the same before the click and after the dialog)
//   scratch                a folder for files the journey writes
//
// The engine's clock is the real one on the host (or, where the engine is made
// so, the host's reminders' own, put just before a minute) and Playwright's
// fake one in Chromium; journeys read it through clock() and never assume a
// date.
import { after, before, describe, test } from 'node:test';

/**
 * Defines one journey as a describe block of its steps, on a fresh engine.
 * `journey` is { title, records?(clock) → { storageKey: value }, steps: [[name, async (app) => …]] }.
 */
export function defineJourney(engineName, startEngine, journey) {
  describe(`journey on ${engineName}: ${journey.title}`, () => {
    let app;
    before(async () => {
      app = await startEngine();
      await app.open();
      if (journey.records) await app.seed(journey.records(await app.clock()));
    });
    after(async () => {
      await app?.stop();
    });
    for (const [name, step] of journey.steps) test(name, () => step(app));
  });
}

export const pad2 = (n) => String(n).padStart(2, '0');

/** The date key `n` days after `key` (calendar days, no time of day involved). */
export function addDays(key, n) {
  const date = new Date(`${key}T00:00:00Z`);
  date.setUTCDate(date.getUTCDate() + n);
  return date.toISOString().slice(0, 10);
}

/** "HH:MM" of the local time `ms` (milliseconds since the epoch). */
export function minuteText(ms) {
  const date = new Date(ms);
  return `${pad2(date.getHours())}:${pad2(date.getMinutes())}`;
}

/** "HH:MM" of the page's clock `minutes` after its current minute (wrapping at midnight). */
export function clockText(clock, minutes = 0) {
  const total = (((clock.hh * 60 + clock.mm + minutes) % 1440) + 1440) % 1440;
  return `${pad2(Math.floor(total / 60))}:${pad2(total % 60)}`;
}
