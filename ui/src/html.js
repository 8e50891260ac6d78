// Markup building. `html` escapes every interpolated value unless it was wrapped
// with `raw`, so record text can never turn into markup by accident. Arrays are
// joined, and null/undefined/false render as nothing.

const RAW = Symbol('raw');
const NEEDS_ESCAPE = /[&<>"]/;

/** Escapes a value for element content and double-quoted attribute values.
 *  The single quote is left alone: templates only ever use double quotes. */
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

/** Marks trusted markup (built by `html` or a fixed literal) to be inserted as is. */
export function raw(markup) {
  return { [RAW]: String(markup) };
}

function render(value) {
  if (value === null || value === undefined || value === false) return '';
  if (Array.isArray(value)) return value.map(render).join('');
  if (typeof value === 'object' && RAW in value) return value[RAW];
  return escapeHtml(value);
}

/** Tagged template: html`<b>${name}</b>` gives trusted markup (a raw value). */
export function html(strings, ...values) {
  let out = strings[0];
  for (let i = 0; i < values.length; i++) out += render(values[i]) + strings[i + 1];
  return raw(out);
}

/** The markup text of an `html` result, for innerHTML. */
export function markup(value) {
  return render(value);
}

// The markup each element was last given through `setMarkup`.
const written = new WeakMap();

/**
 * Writes markup into an element, unless the previous `setMarkup` call gave it
 * exactly the same markup and its children are still the ones that call made.
 * Parsing a few hundred rows again costs more than a frame, and a tab that is
 * drawn again on every visit mostly shows what it showed before.
 */
export function setMarkup(element, value) {
  const text = markup(value);
  const last = written.get(element);
  if (last && last.text === text && last.first === element.firstChild && last.count === element.childNodes.length) return;
  element.innerHTML = text;
  written.set(element, { text, first: element.firstChild, count: element.childNodes.length });
}
