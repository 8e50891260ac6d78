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

// The markup each element was last given through `setMarkup`; for a list
// written item by item, each item's markup too.
/** @type {WeakMap<Element, { text: string, first: ChildNode | null, count: number, items: string[] | null }>} */
const written = new WeakMap();

/**
 * Elements parsed from markup, or null when the markup does not give exactly
 * `count` elements and nothing else.
 * @param {string} text
 * @param {number} count
 */
function parsedElements(text, count) {
  const nodes = [...parsed(text).childNodes];
  return nodes.length === count && nodes.every((node) => node instanceof Element) ? nodes : null;
}

/** @param {string} text */
function parsed(text) {
  const template = document.createElement('template');
  template.innerHTML = text;
  return template.content;
}

/**
 * The elements of trusted markup, parsed apart from the page: for a list that
 * adds rows at its ends and keeps the rows it has.
 * @param {unknown} value an `html` result, or a list of them
 * @returns {Element[]}
 */
export function elementsOf(value) {
  return [...parsed(markup(value)).children];
}

/**
 * Replaces only the items of a list whose markup changed since the last
 * write. An item is known by its markup: one whose markup is unchanged keeps
 * its element wherever it now stands (rows that left at one end of a list
 * drawn in part, a row taken out of the middle, the rows after it), and only
 * the items with new markup are parsed, all in one go. Returns false when
 * the element's children are not one element per item of the last write, as
 * this needs.
 * @param {Element} element
 * @param {string[]} before the items' markup of the last write
 * @param {string[]} after the items' markup now
 */
function replaceChangedItems(element, before, after) {
  if (element.childElementCount !== before.length || element.childNodes.length !== before.length) return false;
  /** @type {Map<string, Element[]>} */
  const unchanged = new Map();
  [...element.children].forEach((child, k) => {
    const same = unchanged.get(before[k]);
    if (same) same.push(child);
    else unchanged.set(before[k], [child]);
  });
  const kept = after.map((item) => unchanged.get(item)?.shift() ?? null);
  const freshItems = after.filter((_, k) => !kept[k]);
  const fresh = parsedElements(freshItems.join(''), freshItems.length);
  if (!fresh) return false;
  for (const left of unchanged.values()) for (const child of left) child.remove();
  let next = 0;
  kept.forEach((child, k) => {
    const item = child ?? fresh[next++];
    if (element.children[k] !== item) element.insertBefore(item, element.children[k] ?? null);
  });
  return true;
}

/**
 * Writes markup into an element: the one way the page puts markup on screen.
 * Unless `reuse` is false, an element whose previous `setMarkup` call gave it
 * exactly the same markup, and whose children are still the ones that call
 * made, is left alone: parsing a few hundred rows again costs more than a
 * frame, and a tab that is drawn again on every visit mostly shows what it
 * showed before. Forms pass `reuse: false`, since their fields may hold typing
 * that a redraw must replace.
 *
 * With `perItem`, `value` is a list whose items are one element each (rows
 * whose only state is what their markup says): of a list written this way
 * before, only the rows that changed are replaced, so a tick or a 🔔 redraws
 * and repaints one row, not the whole list.
 * @param {Element} element
 * @param {unknown} value an `html` result, a list of them, or text (escaped)
 * @param {{ reuse?: boolean, perItem?: boolean }} [options]
 */
export function setMarkup(element, value, { reuse = true, perItem = false } = {}) {
  const items = perItem && Array.isArray(value) ? value.map(render) : null;
  const text = items ? items.join('') : markup(value);
  const last = written.get(element);
  const unchanged = last && last.first === element.firstChild && last.count === element.childNodes.length;
  if (reuse && unchanged && last.text === text) return;
  if (!(reuse && unchanged && items && last.items && replaceChangedItems(element, last.items, items))) element.innerHTML = text;
  written.set(element, { text, first: element.firstChild, count: element.childNodes.length, items });
}
