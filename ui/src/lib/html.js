// Markup building. `html` escapes every interpolated value unless it was wrapped
// with `raw`, so record text can never turn into markup by accident. Arrays are
// joined, and null/undefined/false render as nothing.

const RAW = Symbol('raw');

/** Trusted markup: what `html` and `raw` give. @typedef {{ [RAW]: string }} Markup */
const NEEDS_ESCAPE = /[&<>"]/;

/**
 * Escapes a value for element content and double-quoted attribute values.
 * The single quote is left alone: templates only ever use double quotes.
 * @param {unknown} value
 */
export function escapeHtml(value) {
  const text = String(value);
  // Most record texts hold nothing to escape; testing first spares four
  // replacements per value when thousands of rows are drawn.
  if (!NEEDS_ESCAPE.test(text)) return text;
  return text
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

/**
 * Marks trusted markup (built by `html` or a fixed literal of the page) to be
 * inserted as is: the one way to ask for raw markup.
 * @param {unknown} text
 * @returns {Markup}
 */
export function raw(text) {
  return { [RAW]: String(text) };
}

/**
 * @param {unknown} value
 * @returns {string}
 */
function render(value) {
  if (value === null || value === undefined || value === false) return '';
  if (Array.isArray(value)) return value.map(render).join('');
  if (typeof value === 'object' && RAW in value) return /** @type {Markup} */ (value)[RAW];
  return escapeHtml(value);
}

/**
 * Tagged template: html`<b>${name}</b>` gives trusted markup; every
 * interpolated value is escaped unless it is markup itself.
 * @param {TemplateStringsArray} strings
 * @param {...unknown} values
 * @returns {Markup}
 */
export function html(strings, ...values) {
  let out = strings[0];
  for (let i = 0; i < values.length; i++) out += render(values[i]) + strings[i + 1];
  return raw(out);
}

/**
 * The markup text of an `html` result.
 * @param {unknown} value
 */
export function markup(value) {
  return render(value);
}

// The markup each element was last given through `setMarkup`.
/** @type {WeakMap<Element, { text: string, first: ChildNode | null, count: number }>} */
const written = new WeakMap();

/**
 * Writes markup into an element: the one way the page puts markup on screen.
 * Unless `reuse` is false, an element whose previous `setMarkup` call gave it
 * exactly the same markup, and whose children are still the ones that call
 * made, is left alone: parsing a few hundred rows again costs more than a
 * frame, and a tab that is drawn again on every visit mostly shows what it
 * showed before. Forms pass `reuse: false`, since their fields may hold typing
 * that a redraw must replace.
 * @param {Element} element
 * @param {unknown} value an `html` result, a list of them, or text (escaped)
 * @param {{ reuse?: boolean }} [options]
 */
export function setMarkup(element, value, { reuse = true } = {}) {
  const text = markup(value);
  const last = written.get(element);
  if (reuse && last && last.text === text && last.first === element.firstChild && last.count === element.childNodes.length) return;
  element.innerHTML = text;
  written.set(element, { text, first: element.firstChild, count: element.childNodes.length });
}
