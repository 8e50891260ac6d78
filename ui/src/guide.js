// The welcome guide: a four-step card over the whole window that asks for the
// child's profile, loads the sample or a blank data set, and hands over to the
// feature tour. It opens at every start until a profile name is stored.
import {
  state,
  persist,
  persistAll,
  isPlainObject,
  getDraft,
  ensureDraft,
  makeSettingsDraft,
  deepCopy,
  sampleList,
} from './store.js';
import { renderDateBadge, renderSubtitle } from './header.js';
import { startTour } from './tour.js';
import { holdFocus, tabbableIn } from './modal-focus.js';

// The five settings lists a data choice replaces, in the order they are saved.
const GUIDE_LISTS = ['schedule', 'tasks', 'alarms', 'shortTermMilestones', 'readingPlans'];

const LAST_STEP = 4;
let currentStep = 1;
// Ends the guide's hold on the keyboard; null while the guide is hidden.
let releaseKeyboard = null;

/** True when the profile does not stop the guide from opening: it is missing,
 *  not an object, or its name is not a non-empty text. A name of blanks only
 *  counts as a name, because the profile card stores what was typed. */
export function needsWelcomeGuide(profile) {
  if (!isPlainObject(profile)) return true;
  return !(typeof profile.name === 'string' && profile.name !== '');
}

/** Writes the typed values into the profile `base` (a new object when `base`
 *  is not one) and returns it: name and stage trimmed, birthday and start date
 *  as given; every other field of `base` (a gender, say) stays. */
export function guideProfile(base, typed) {
  const profile = isPlainObject(base) ? base : {};
  profile.name = String(typed.name ?? '').trim();
  profile.birthday = String(typed.birthday ?? '');
  profile.stage = String(typed.stage ?? '').trim();
  profile.startDate = String(typed.startDate ?? '');
  return profile;
}

function overlay() {
  return document.getElementById('guideOverlay');
}

function field(id) {
  return document.getElementById(id);
}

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
  for (const step of guide.querySelectorAll('.guide-step')) {
    step.classList.toggle('active', Number(step.dataset.step) === n);
  }
  for (const dot of guide.querySelectorAll('.dot')) {
    const number = Number(dot.dataset.dot);
    dot.classList.toggle('active', number === n);
    dot.classList.toggle('done', number < n);
  }
  if (guide.classList.contains('show')) focusActiveStep(guide);
}

/** Replaces the five settings lists by the sample set ("sample", or any kind
 *  but "blank") or by empty lists, and saves them. Check-ins, the reading log,
 *  achieved milestones and the theme are left alone. An open settings draft is
 *  made anew, so its unsaved edits are dropped in favour of the loaded data. */
export function loadGuideData(kind) {
  for (const name of GUIDE_LISTS) state[name] = kind === 'blank' ? [] : sampleList(name);
  persistAll(GUIDE_LISTS);
  if (getDraft()) makeSettingsDraft();
}

/** Stores the profile typed in step 2 through the settings draft, so the
 *  draft and the stored profile agree, then redraws the header subtitle and
 *  the day count, which starts from the new start date. */
export function saveGuideProfile() {
  const draft = ensureDraft();
  draft.profile = guideProfile(draft.profile, {
    name: fieldValue('guideName'),
    birthday: fieldValue('guideBirthday'),
    stage: fieldValue('guideStage'),
    startDate: fieldValue('guideStart'),
  });
  state.profile = deepCopy(draft.profile);
  persist('profile');
  renderSubtitle();
  renderDateBadge();
}

function chooseCard(card) {
  for (const other of overlay().querySelectorAll('.demo-card')) {
    other.classList.toggle('selected', other === card);
  }
}

function confirmData() {
  const chosen = overlay().querySelector('.demo-card.selected');
  loadGuideData(chosen ? chosen.dataset.demo : 'sample');
  saveGuideProfile();
  showGuideStep(LAST_STEP);
}

function skipGuide() {
  // A skipped first start still stores a profile, so the data is no longer
  // "never set up"; it has no name, so the guide comes back at the next start.
  if (needsWelcomeGuide(state.profile)) {
    state.profile = {};
    persist('profile');
  }
  hideWelcomeGuide();
  startTour();
}

/** One click listener on the guide; the first matching test wins. */
export function bindGuide() {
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
      startTour();
    } else if (target.closest('[data-guide-skip]')) {
      event.preventDefault();
      skipGuide();
    }
  });
}
