// The text set on the page: brand, footer, hints, pomodoro tips, guide
// subtitles and the page metadata.
import { html, raw, setMarkup } from '../lib/html.js';
import { getTexts } from '../lib/texts.js';

function byId(id) {
  return document.getElementById(id);
}

function setText(el, value) {
  if (el) el.textContent = value ?? '';
}

/** Writes the text set into the page (each missing target is skipped), then the
 *  page metadata; returns the copy it used. Runs twice at start-up, so it must
 *  leave the same page however often it runs. */
export function applyBrandTexts() {
  const t = getTexts();
  const logo = document.querySelector('.header-logo');
  if (logo) logo.setAttribute('src', t.brand.logo);
  setText(document.querySelector('.header-title'), t.brand.name);
  document.title = t.brand.name;

  setText(byId('guideWelcomeTitle'), t.brand.name);
  setText(byId('guideWelcomeSub'), t.guide.welcomeSub);
  setText(document.querySelector('[data-step="2"] .guide-sub'), t.guide.step2Sub);
  setText(document.querySelector('[data-step="3"] .guide-sub'), t.guide.step3Sub);
  setText(byId('guideDoneSub'), t.guide.doneSub);

  setText(byId('footer'), t.footer);
  const credits = byId('footerHtml');
  // Fixed markup of the text set, not record text.
  if (credits) setMarkup(credits, raw(t.footerHtml || ''));
  setText(byId('alarmHint'), t.alarmHint);
  // Markup on purpose: "<60%" is not a tag to the parser and shows as typed.
  const rateHint = byId('rateHint');
  if (rateHint) setMarkup(rateHint, raw(t.rateHint));
  setText(byId('settingsHint'), '⚙️ ' + t.settingsHint);
  const tips = byId('pomodoroTip');
  if (tips) setMarkup(tips, t.pomodoro.map((tip) => html`<li>${tip}</li>`));

  applyPageMetadata(t.seo);
  return t;
}

/** @type {[string, string, (seo: Record<string, string>) => string][]} */
const META_ENTRIES = [
  ['name', 'description', (seo) => seo.description],
  ['name', 'keywords', (seo) => seo.keywords],
  ['property', 'og:title', (seo) => seo.ogTitle || seo.title],
  ['property', 'og:description', (seo) => seo.ogDescription || seo.description],
  ['property', 'og:image', (seo) => seo.ogImage],
  ['property', 'og:type', () => 'website'],
  ['name', 'twitter:card', () => 'summary_large_image'],
];

/** Sets the document title and the metadata entries from `seo`, reusing the
 *  head's entry of each kind so repeated runs never add duplicates. */
export function applyPageMetadata(seo) {
  if (!seo || typeof seo !== 'object') return;
  if (seo.title) document.title = seo.title;
  for (const [kind, key, valueOf] of META_ENTRIES) {
    const value = valueOf(seo);
    if (!value) continue;
    let meta = document.head.querySelector(`meta[${kind}="${key}"]`);
    if (!meta) {
      meta = document.createElement('meta');
      meta.setAttribute(kind, key);
      document.head.appendChild(meta);
    }
    meta.setAttribute('content', value);
  }
}
