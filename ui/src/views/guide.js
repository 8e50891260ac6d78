// The welcome guide: a four-step card over the whole window that asks for the
// child's profile, loads the sample or a blank data set, and hands over to the
// feature tour. It opens at every start until a profile name is stored.
import { deepCopy } from '../lib/copy.js';
import { holdFocus, tabbableIn } from '../lib/modal-focus.js';
import { ensureDraft, state, update } from '../store/store.js';
import { isPlainObject } from '../rules/fields.js';
import { GUIDE_LISTS, guideProfile, loadDataSet, needsWelcomeGuide } from '../rules/guide.js';

const LAST_STEP = 4;
let currentStep = 1;
// Ends the guide's hold on the keyboard; null while the guide is hidden.
/** @type {(() => void) | null} */
let releaseKeyboard = null;

function overlay() {
  return document.getElementById('guideOverlay');
}

/** @param {string} id */
function field(id) {
  return /** @type {HTMLInputElement | null} */ (document.getElementById(id));
}

/**
 * @param {string} id
 * @param {unknown} value
 */
function setField(id, value) {
  const input = field(id);
  // A damaged stored value (a number, a list) shows as empty rather than as text
  // the date inputs would refuse anyway.
  if (input) input.value = typeof value === 'string' ? value : '';
}

function fieldValue(id) {
  const input = field(id);
  return input ? input.value : '';
}

// A guide opened again shows what is stored, so the user edits the profile
// rather than retyping it.
function fillFromStoredProfile() {
  const profile = isPlainObject(state.profile) ? state.profile : {};
  setField('guideName', profile.name);
  setField('guideBirthday', profile.birthday);
  setField('guideStage', profile.stage);
  setField('guideStart', profile.startDate);
}

/** Shows the guide at step 1, its form filled from the stored profile. It
 *  holds the keyboard while shown; Esc skips it where the skip link is. */
export function openWelcomeGuide() {
  const guide = overlay();
  if (!guide) return;
  fillFromStoredProfile();
  guide.classList.add('show');
  releaseKeyboard ??= holdFocus(guide, {
    onEscape: () => {
      if (currentStep === 1) skipGuide();
    },
  });
  showGuideStep(1);
}

function hideWelcomeGuide() {
  overlay()?.classList.remove('show');
  releaseKeyboard?.();
  releaseKeyboard = null;
}

// The step that was left is no longer drawn, so the focus moves on to the
// first control of the step that shows.
function focusActiveStep(guide) {
  const step = guide.querySelector('.guide-step.active');
  if (step) tabbableIn(step)[0]?.focus();
}

/** Makes step n the current one and marks the dots up to it. */
export function showGuideStep(n) {
  const guide = overlay();
  currentStep = n;
  if (!guide) return;
  for (const step of /** @type {NodeListOf<HTMLElement>} */ (guide.querySelectorAll('.guide-step'))) {
    step.classList.toggle('active', Number(step.dataset.step) === n);
  }
  for (const dot of /** @type {NodeListOf<HTMLElement>} */ (guide.querySelectorAll('.dot'))) {
    const number = Number(dot.dataset.dot);
    dot.classList.toggle('active', number === n);
    dot.classList.toggle('done', number < n);
  }
  if (guide.classList.contains('show')) focusActiveStep(guide);
}

/**
 * Replaces the five settings lists by the sample set ("sample", or any kind
 * but "blank") or by empty lists, and saves them. An open settings draft is
 * made anew, so its unsaved edits are dropped in favour of the loaded data.
 * @param {string} kind
 */
export function loadGuideData(kind) {
  update(GUIDE_LISTS, (records) => loadDataSet(records, kind), { draft: 'remake-if-made' });
}

/** Stores the profile typed in step 2 through the settings draft, so the
 *  draft and the stored profile agree. */
export function saveGuideProfile() {
  const typed = {
    name: fieldValue('guideName'),
    birthday: fieldValue('guideBirthday'),
    stage: fieldValue('guideStage'),
    startDate: fieldValue('guideStart'),
  };
  update(['profile'], (records) => {
    const draft = ensureDraft();
    draft.profile = guideProfile(draft.profile, typed);
    records.profile = deepCopy(draft.profile);
    return records.profile;
  });
}

/** @param {Element} card */
function chooseCard(card) {
  for (const other of overlay()?.querySelectorAll('.demo-card') ?? []) {
    other.classList.toggle('selected', other === card);
  }
}

function confirmData() {
  const chosen = /** @type {HTMLElement | null | undefined} */ (overlay()?.querySelector('.demo-card.selected'));
  loadGuideData(chosen?.dataset.demo ?? 'sample');
  saveGuideProfile();
  showGuideStep(LAST_STEP);
}

function skipGuide() {
  // A skipped first start still stores a profile, so the data is no longer
  // "never set up"; it has no name, so the guide comes back at the next start.
  update(['profile'], (records) => {
    if (!needsWelcomeGuide(records.profile)) return null;
    records.profile = {};
    return records.profile;
  });
  hideWelcomeGuide();
  handOff.done();
}

// What follows the guide, wired by the app (the feature tour).
const handOff = { done: () => {} };

/**
 * One click listener on the guide; the first matching test wins. `onDone`
 * runs when the guide is finished or skipped.
 * @param {{ onDone: () => void }} handOffs
 */
export function bindGuide({ onDone }) {
  handOff.done = onDone;
  const guide = overlay();
  if (!guide) return;
  guide.addEventListener('click', (event) => {
    const target = event.target instanceof Element ? event.target : null;
    if (!target) return;
    const card = target.closest('.demo-card');
    if (card) {
      chooseCard(card);
    } else if (target.closest('[data-guide-next]')) {
      if (currentStep === 1 || currentStep === 2) showGuideStep(currentStep + 1);
    } else if (target.closest('[data-guide-prev]')) {
      if (currentStep > 1) showGuideStep(currentStep - 1);
    } else if (target.closest('[data-guide-finish-demo]')) {
      confirmData();
    } else if (target.closest('[data-guide-finish]')) {
      hideWelcomeGuide();
      handOff.done();
    } else if (target.closest('[data-guide-skip]')) {
      event.preventDefault();
      skipGuide();
    }
  });
}
