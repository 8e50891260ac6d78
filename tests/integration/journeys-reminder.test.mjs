// The reminder journey on the real host. It waits for the wall clock's next
// minute (the host gives no way to move the page's time), so it has a file of
// its own that runs beside the other journeys.
import { defineJourney } from '../journeys/journey.mjs';
import { reminder } from '../journeys/index.mjs';
import { hostEngine } from './lib/host-engine.mjs';

defineJourney('the host', hostEngine, reminder);
