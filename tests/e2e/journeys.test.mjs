// The main user journeys on Chromium; the same journeys run on the real host
// in tests/integration/journeys-*.test.mjs.
import { after, before } from 'node:test';

import { startChromiumEngines } from '../lib/chromium-engine.mjs';
import { defineJourney } from '../journeys/journey.mjs';
import * as journeys from '../journeys/index.mjs';

let chromium;
before(async () => {
  chromium = await startChromiumEngines();
});
after(async () => {
  await chromium?.close();
});

for (const journey of Object.values(journeys)) defineJourney('Chromium', () => chromium.engine(), journey);
