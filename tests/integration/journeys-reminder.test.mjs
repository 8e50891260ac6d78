// The reminder journey on the real host. Its alarm falls in the next minute
// of the host's reminders, whose clock is put to begin one 15 s after the
// start; it has a file of its own that runs beside the other journeys.
import { defineJourney } from '../journeys/journey.mjs';
import { reminder } from '../journeys/index.mjs';
import { hostEngine } from './lib/host-engine.mjs';

defineJourney('the host', () => hostEngine({ remindersLeadMs: 15000 }), reminder);
