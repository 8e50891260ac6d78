// What a start without the user's data opens. The welcome guide opens while no
// profile is stored. Before it, in the desktop host, a start that found none
// of the records (storage lost together with the host's own copies of it)
// offers to restore the newest automatic backup, when there is one; declining
// leaves the first start as it always was.
import { afterRedraw } from '../lib/after-redraw.js';
import { startedWithoutRecords, state } from '../store/store.js';
import { keepsBackups, loadBackupList } from '../store/backups.js';
import { newestReadable, recoveryQuestion } from '../rules/backup-list.js';
import { needsWelcomeGuide } from '../rules/guide.js';
import { restoreFromBackup } from '../views/backup-card.js';
import { openWelcomeGuide } from '../views/guide.js';
import { parentMode } from '../store/parent-mode.js';

function openGuideIfNeeded() {
  if (needsWelcomeGuide(state.profile)) openWelcomeGuide();
}

/**
 * Offers the newest readable backup and restores it when accepted. The data on
 * screen is the sample set, nothing of the user's, so no backup of it is made
 * first.
 */
async function offerRecovery() {
  const newest = newestReadable((await loadBackupList()).entries);
  if (!newest?.counts || !confirm(recoveryQuestion(newest, newest.counts))) return;
  const message = await restoreFromBackup(newest, { backUpFirst: false });
  if (message === null) return;
  // Said over the restored screen.
  await new Promise((drawn) => afterRedraw(() => drawn(undefined)));
  alert(message);
}

/** Start-up step: the recovery offer where it applies, then the welcome guide
 *  when no profile is stored. In a browser the guide opens at once. With a
 *  parent PIN set neither opens by itself: both replace the parent's settings,
 *  and the parent opens the guide with 初次见面 once unlocked. */
export async function openFirstStart() {
  if (parentMode().pinSet) return;
  try {
    if (keepsBackups() && startedWithoutRecords()) await offerRecovery();
  } finally {
    openGuideIfNeeded();
  }
}
