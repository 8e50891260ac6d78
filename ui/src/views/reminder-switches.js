// The settings tab's card of the desktop host's two reminder switches:
// reminding on after the window is closed, and from login on. A switch takes
// effect when it is flipped, without "保存设置", and the host is told at once.
// Only the desktop host shows the card; in a browser the switches mean nothing.
import { reminderSwitches, setReminderSwitch } from '../store/store.js';

const CARD_ID = 'reminderSwitchCard';

/** @returns {HTMLInputElement[]} */
function switchInputs() {
  return [...document.querySelectorAll(`#${CARD_ID} input[data-switch]`)].filter(
    (input) => input instanceof HTMLInputElement,
  );
}

/** @param {string | undefined} name @returns {name is import('../store/store.js').SwitchName} */
function isSwitchName(name) {
  return name === 'background' || name === 'autostart';
}

/** Sets each switch to its stored value; one already showing it is left alone (see fillProfileFields). */
export function renderReminderSwitches() {
  const switches = reminderSwitches();
  for (const input of switchInputs()) {
    const name = input.dataset.switch;
    if (isSwitchName(name) && input.checked !== switches[name]) input.checked = switches[name];
  }
}

/** Puts the card on the settings tab. */
export function showReminderSwitches() {
  const card = document.getElementById(CARD_ID);
  if (card) card.hidden = false;
}

/** Flipping a switch stores it. */
export function bindReminderSwitches() {
  document.getElementById(CARD_ID)?.addEventListener('change', (event) => {
    const input = event.target;
    if (!(input instanceof HTMLInputElement)) return;
    const name = input.dataset.switch;
    if (isSwitchName(name)) setReminderSwitch(name, input.checked);
  });
}
