// The chosen colour theme on the page: its custom properties on the root, the
// header's gradient and, for the high-contrast theme, outlines on the cards.
// With no stored choice (or an unknown one) the style sheet's own colours,
// equal to `warm`, stay.
import { chooseTheme, themeChoice } from '../store/store.js';
import { themeById } from '../rules/themes.js';

/** Applies the stored theme choice, when it names a theme. */
export function renderTheme() {
  const theme = themeById(themeChoice());
  if (!theme) return;
  const root = document.documentElement;
  for (const [name, value] of Object.entries(theme.vars)) root.style.setProperty(name, value);
  // The header's text colour follows the theme too (dark on the yellow
  // high-contrast gradient); the style sheet keys it on this mark.
  root.dataset.theme = theme.id;
  const header = /** @type {HTMLElement | null} */ (document.querySelector('.app-header'));
  if (header) header.style.background = 'linear-gradient(135deg,' + theme.vars['--grad'] + ')';
  for (const card of /** @type {NodeListOf<HTMLElement>} */ (document.querySelectorAll('.card'))) {
    card.style.outline = theme.highContrast ? '2px solid ' + theme.vars['--accent'] : '';
    card.style.outlineOffset = theme.highContrast ? '1px' : '';
  }
}

/** One listener for every theme button, wherever it sits (header or guide);
 *  an unknown id changes nothing and stores nothing. */
export function bindThemes() {
  document.addEventListener('click', (event) => {
    const button = event.target instanceof Element ? event.target.closest('.theme-btn') : null;
    const id = button instanceof HTMLElement ? button.dataset.theme : undefined;
    if (id !== undefined && themeById(id)) chooseTheme(id);
  });
}
