// The feature tour: eight steps over the groups of the settings tab. The page
// is dimmed by a mask, the group's heading is lifted above it with a ring, and
// a panel at the bottom explains the group. Nothing about the tour is stored.
import { getTexts } from '../lib/texts.js';
import { raw, setMarkup } from '../lib/html.js';
import { holdFocus } from '../lib/modal-focus.js';
import { drawPartsAround } from './later-parts.js';

/** The settings group each step points at (the `data-tour-title` of its
 *  heading) and the step's emoji; titles and texts come from the text set. */
export const TOUR_STEPS = Object.freeze([
  { target: '档案', emoji: '🙋' },
  { target: '作息', emoji: '\u{1F5D3}\uFE0F' },
  { target: '任务', emoji: '📝' },
  { target: '闹钟', emoji: '⏰' },
  { target: '里程碑', emoji: '🏁' },
  { target: '阅读', emoji: '📖' },
  { target: '打印', emoji: '\u{1F5A8}\uFE0F' },
  { target: '数据', emoji: '💾' },
]);

// Between the mask (9999) and the panel (10001).
const FOCUS_LAYER = '10000';

let currentStep = 0;
// The lifted heading and the inline position and stacking it had before.
let focus = null;
// Ends the panel's hold on the keyboard; null while the tour is not running.
/** @type {(() => void) | null} */
let releaseKeyboard = null;

function byId(id) {
  return document.getElementById(id);
}

/** The title and text of step i from a text set, empty when the set lacks them. */
export function tourEntry(texts, i) {
  const entries = texts && Array.isArray(texts.tour) ? texts.tour : [];
  const entry = entries[i] && typeof entries[i] === 'object' ? entries[i] : {};
  return { title: String(entry.title ?? ''), text: String(entry.text ?? '') };
}

function releaseFocus() {
  if (!focus) return;
  const { element, position, zIndex } = focus;
  element.classList.remove('tour-focus');
  element.style.position = position;
  element.style.zIndex = zIndex;
  focus = null;
}

function liftHeading(heading) {
  drawPartsAround(heading);
  focus = { element: heading, position: heading.style.position, zIndex: heading.style.zIndex };
  // A stacking level only applies to a positioned element; a heading the style
  // sheet already positions keeps its own position.
  if (getComputedStyle(heading).position === 'static') heading.style.position = 'relative';
  heading.style.zIndex = FOCUS_LAYER;
  heading.classList.add('tour-focus');
  heading.scrollIntoView({ behavior: 'smooth', block: 'center' });
}

function renderDots(active) {
  const dots = byId('tourDots');
  if (!dots) return;
  dots.replaceChildren(
    ...TOUR_STEPS.map((_, i) => {
      const dot = document.createElement('span');
      dot.className = 'tdot' + (i === active ? ' active' : i < active ? ' done' : '');
      return dot;
    }),
  );
}

/** Shows step i (0-based): lifts its heading when the page has it, fills the
 *  panel and dims the page. */
export function showTourStep(i) {
  currentStep = i;
  releaseFocus();
  const step = TOUR_STEPS[i];
  const heading = step ? document.querySelector(`h3[data-tour-title="${step.target}"]`) : null;
  if (heading) liftHeading(heading);

  const { title, text } = tourEntry(getTexts(), i);
  const emoji = byId('tourEmoji');
  if (emoji) emoji.textContent = step ? step.emoji : '';
  const titleBox = byId('tourTitle');
  if (titleBox) titleBox.textContent = title;
  // The text set is part of the build, not user data: its entries may carry
  // <b> for emphasis, so they go in as markup.
  const textBox = byId('tourText');
  if (textBox) setMarkup(textBox, raw(text));
  renderDots(i);
  const next = byId('tourNext');
  if (next) next.textContent = i >= TOUR_STEPS.length - 1 ? '完成' : '下一步';
  byId('tourMask')?.classList.add('show');
}

/** Closes the tour without anything following; used before a (re)start. */
export function hideTour() {
  byId('tourOverlay')?.classList.remove('show');
  byId('tourMask')?.classList.remove('show');
  releaseFocus();
  releaseKeyboard?.();
  releaseKeyboard = null;
}

/** Closes the tour at the user's request ("跳过" or "完成"). */
export function endTour() {
  hideTour();
  handOff.ended();
}

/** Starts the tour at step 1 on the settings tab. The panel holds the
 *  keyboard while the tour runs; Esc skips the tour as "跳过" does. */
export function startTour() {
  hideTour();
  handOff.openSettings();
  showTourStep(0);
  const panel = byId('tourOverlay');
  if (!panel) return;
  panel.classList.add('show');
  releaseKeyboard = holdFocus(panel, { onEscape: endTour });
  byId('tourNext')?.focus();
}

function nextStep() {
  if (currentStep >= TOUR_STEPS.length - 1) endTour();
  else showTourStep(currentStep + 1);
}

// The tour's neighbours, wired by the app: the tab it runs on and what
// follows it.
const handOff = { openSettings: () => {}, ended: () => {} };

/**
 * Start-up step: wires the panel's two buttons. `openSettings` shows the
 * settings tab the tour runs on; `onEnd` runs when the user ends the tour.
 * @param {{ openSettings: () => void, onEnd: () => void }} handOffs
 */
export function prepareTour({ openSettings, onEnd }) {
  handOff.openSettings = openSettings;
  handOff.ended = onEnd;
  byId('tourNext')?.addEventListener('click', nextStep);
  byId('tourSkip')?.addEventListener('click', endTour);
}
