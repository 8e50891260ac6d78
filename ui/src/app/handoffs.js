// The hand-offs between the onboarding views and the tabs, wired in one
// place: the profile card opens the welcome guide or the feature tour, the
// guide hands over to the tour when it is done, the tour runs on the settings
// tab and, once ended, lets a browser offer to install the page.
import { bindSettings } from '../views/settings/editors.js';
import { bindGuide, openWelcomeGuide } from '../views/guide.js';
import { hideTour, prepareTour, startTour } from '../views/tour.js';
import { offerInstall, setupInstallPrompt } from '../views/install-prompt.js';
import { switchTab } from './tabs.js';

/** The settings tab's listeners, with "初次见面" and "功能引导" on its profile card. */
export function bindSettingsTab() {
  bindSettings({
    openGuide: openWelcomeGuide,
    startTour: () => {
      hideTour();
      startTour();
    },
  });
}

/** The welcome guide's listeners; finishing or skipping it starts the tour. */
export function bindWelcomeGuide() {
  bindGuide({ onDone: startTour });
}

/** The tour's buttons, the tab it runs on, and the install offer after it. */
export function prepareFeatureTour() {
  prepareTour({ openSettings: () => switchTab('settings'), onEnd: offerInstall });
  setupInstallPrompt();
}
