// What the settings editor's rows and profile fields hold, read into a draft.
// Row fields commit their value when it changes; gathering copies the text of
// the routine, alarm and reading-plan rows, which may hold typing that has not
// been committed yet, before anything else changes the rows.
import { ensureDraft, updateDraft } from '../../store/store.js';
import { fieldText } from '../../rules/fields.js';
import { editableDraft, indexIn, writableEntry, writePlanField } from '../../rules/settings.js';

/** @typedef {import('../../store/store.js').Draft} Draft */

export const PROFILE_FIELDS = Object.freeze(['name', 'gender', 'birthday', 'stage', 'startDate']);

/**
 * The rows of an editor container.
 * @param {string} containerId
 * @param {string} selector
 * @returns {HTMLElement[]}
 */
function rowsOf(containerId, selector) {
  const box = document.getElementById(containerId);
  return box ? [.../** @type {NodeListOf<HTMLElement>} */ (box.querySelectorAll(selector))] : [];
}

/**
 * @param {ParentNode} root
 * @param {string} selector
 */
function input(root, selector) {
  return /** @type {HTMLInputElement | null} */ (root.querySelector(selector));
}

/**
 * Copies the routine, alarm and reading-plan rows' current text into `draft`.
 * Task and milestone fields are not gathered: they commit on change.
 * @param {Draft} draft an editable draft
 */
export function gatherRows(draft) {
  for (const row of rowsOf('setSchedule', '.sched-row')) {
    const entry = writableEntry(draft.schedule, indexIn(draft.schedule, row.dataset.idx));
    if (!entry) continue;
    for (const field of /** @type {NodeListOf<HTMLInputElement>} */ (row.querySelectorAll('[data-sfield]'))) {
      entry[field.dataset.sfield ?? ''] = field.value;
    }
  }

  for (const row of rowsOf('setAlarms', '.alarm-row')) {
    const alarm = writableEntry(draft.alarms, indexIn(draft.alarms, row.dataset.idx));
    if (!alarm) continue;
    const time = input(row, '.alarm-time');
    const content = input(row, '.alarm-content');
    if (time) alarm.time = time.value;
    if (content) alarm.content = content.value;
  }

  for (const row of rowsOf('setReadingPlans', '.rp-row')) {
    const plan = writableEntry(draft.readingPlans, indexIn(draft.readingPlans, row.dataset.idx));
    if (!plan) continue;
    for (const name of ['name', 'mode', 'daily', 'total', 'startDate']) {
      const field = input(row, `[data-rfield="${name}"]`);
      if (field) writePlanField(plan, name, field.value);
    }
  }
}

/**
 * The profile field of a name.
 * @param {string} name
 */
export function profileField(name) {
  return /** @type {HTMLInputElement | HTMLSelectElement | null} */ (document.querySelector(`[data-pf="${name}"]`));
}

/**
 * What a profile field shows for a value: a date field shows nothing for a
 * text that is not a date, a list nothing for a value it does not offer.
 * @param {HTMLInputElement | HTMLSelectElement} field
 * @param {unknown} value
 */
function shownValue(field, value) {
  const probe = /** @type {HTMLInputElement | HTMLSelectElement} */ (field.cloneNode(true));
  probe.value = fieldText(value);
  return probe.value;
}

/**
 * Writes into `profile` each profile field that visibly holds something other
 * than what it shows for the profile's value, that is, an edit not yet saved.
 * Untouched fields leave the profile as it is, fields it lacks included.
 * @param {Record<string, any>} profile
 */
export function gatherProfileEdits(profile) {
  for (const name of PROFILE_FIELDS) {
    const field = profileField(name);
    if (field && field.value !== shownValue(field, profile[name])) profile[name] = field.value;
  }
}

/**
 * Fills the profile fields from the draft's profile. Unsaved typing in a
 * profile field is replaced; a field the profile does not have keeps what it
 * holds. A field that already shows its text is not written: a browser takes
 * any write for a change of the form, and its form filling then measures
 * every field of the page, rows that skip layout included, at each visit.
 * @param {Record<string, any>} profile
 */
export function fillProfileFields(profile) {
  for (const field of /** @type {NodeListOf<HTMLInputElement>} */ (document.querySelectorAll('[data-pf]'))) {
    const name = field.dataset.pf ?? '';
    if (!Object.hasOwn(profile, name)) continue;
    const text = fieldText(profile[name]);
    if (field.value !== text) field.value = text;
  }
}

// The draft exactly as the rows show it (JSON): as the last render drew it,
// or with the field values committed since. Hundreds of editable rows take
// many frames to build, and coming back to the tab usually finds the draft as
// the rows show it. Any other change since, by an edit here or by the today
// tab, a reminder, a finished book or an import, makes it differ.
/** @type {string | null} */
let shownDraft = null;

/** The draft, made first when there is none, ready to be edited. */
export function editorDraft() {
  return editableDraft(ensureDraft());
}

/** True when the rows show the draft as it is now. */
export function rowsShowDraft() {
  return shownDraft === JSON.stringify(editorDraft());
}

/**
 * The rows have just been drawn from the draft, or from `drawn` (what a
 * draft made now would hold) before there is one.
 * @param {Draft} [drawn]
 */
export function rowsDrawn(drawn = editorDraft()) {
  shownDraft = JSON.stringify(drawn);
}

/** The next change of the draft redraws the rows whatever they show. */
export function redrawRowsNext() {
  shownDraft = null;
}

/**
 * An edit of the draft whose result the rows already show: a committed field
 * holds what it wrote, gathered rows hold what was gathered. The rows are not
 * drawn again for it, unless they already lagged behind the draft.
 * @template T
 * @param {(draft: Draft) => T} edit
 * @returns {T}
 */
export function editShownDraft(edit) {
  const showing = rowsShowDraft();
  const result = updateDraft((current) => edit(editableDraft(current)));
  if (showing) rowsDrawn();
  return result;
}

/**
 * An edit of the draft that changes the rows (an entry added, deleted or
 * re-ordered, a choice made): the rows are gathered first, and the edit's
 * change redraws them.
 * @param {(draft: Draft) => void} edit
 */
export function editDraftRows(edit) {
  updateDraft((current) => {
    const draft = editableDraft(current);
    gatherRows(draft);
    edit(draft);
  });
}
