// The main user journeys on the real host (WebKitGTK); the same journeys run
// in Chromium in tests/e2e/journeys.test.mjs. The reminder journey, which
// waits for the wall clock's next minute, has a file of its own so that it
// runs beside these.
import { defineJourney } from '../journeys/journey.mjs';
import { backup, checkAndReading, firstStart, printing } from '../journeys/index.mjs';
import { hostEngine } from './lib/host-engine.mjs';

for (const journey of [firstStart, checkAndReading, backup, printing]) defineJourney('the host', hostEngine, journey);
