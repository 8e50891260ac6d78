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

// The markup each row of a list written item by item was parsed from: the row
// is known by it wherever it is moved to.
/** @type {WeakMap<Element, string>} */
const itemOf = new WeakMap();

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
 * The elements of a list's items, parsed apart from the page, each known by
 * its markup as `setMarkup` with `perItem` knows the rows it writes: for a
 * list that adds rows at its ends and keeps the rows it has.
 * @param {unknown[]} items `html` results, one element each
 * @returns {Element[]}
 */
export function elementsOf(items) {
  const texts = items.map(render);
  const elements = [...parsed(texts.join('')).children];
  if (elements.length === texts.length) elements.forEach((element, k) => itemOf.set(element, texts[k]));
  return elements;
}

/**
 * Whether the fields of a row still show what its markup says: no typing, no
 * choice and no value set since it was parsed.
 * @param {Element} row
 */
function showsItsMarkup(row) {
  for (const field of row.querySelectorAll('input, select, textarea')) {
    if (field instanceof HTMLSelectElement) {
      if ([...field.options].some((option) => option.selected !== option.defaultSelected)) return false;
    } else if (field instanceof HTMLInputElement && (field.type === 'checkbox' || field.type === 'radio')) {
      if (field.checked !== field.defaultChecked) return false;
    } else if (/** @type {HTMLInputElement | HTMLTextAreaElement} */ (field).value !== /** @type {HTMLInputElement | HTMLTextAreaElement} */ (field).defaultValue) {
      return false;
    }
  }
  return true;
}

/**
 * Replaces only the items of a list whose markup changed since they were
 * written. An item is known by its markup: a row whose markup is unchanged
 * keeps its element wherever it now stands (rows that left at one end of a
 * list drawn in part, a row taken out of the middle, the rows after it), and
 * only the items with new markup are parsed, all in one go. With `fields`, a
 * row whose fields hold something else than its markup says is parsed again
 * too. Returns false when a child of the element is not a row written item by
 * item, as this needs.
 * @param {Element} element
 * @param {string[]} items the items' markup now
 * @param {boolean} fields
 */
function replaceChangedItems(element, items, fields) {
  const children = [...element.childNodes];
  /** @type {Map<string, Element[]>} */
  const unchanged = new Map();
  for (const child of children) {
    const item = child instanceof Element ? itemOf.get(child) : undefined;
    if (item === undefined) return false;
    if (fields && !showsItsMarkup(/** @type {Element} */ (child))) continue;
    const same = unchanged.get(item);
    if (same) same.push(/** @type {Element} */ (child));
    else unchanged.set(item, [/** @type {Element} */ (child)]);
  }
  const kept = items.map((item) => unchanged.get(item)?.shift() ?? null);
  const freshItems = items.filter((_, k) => !kept[k]);
  const fresh = parsedElements(freshItems.join(''), freshItems.length);
  if (!fresh) return false;
  fresh.forEach((row, k) => itemOf.set(row, freshItems[k]));
  const staying = new Set(kept);
  for (const child of children) if (!staying.has(/** @type {Element} */ (child))) child.remove();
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
 * and repaints one row, not the whole list. Rows of form fields add `fields`:
 * a row whose fields hold typing or a value set since is drawn anew, so that
 * the redraw replaces it, and only rows that show their markup are kept.
 * @param {Element} element
 * @param {unknown} value an `html` result, a list of them, or text (escaped)
 * @param {{ reuse?: boolean, perItem?: boolean, fields?: boolean }} [options]
 */
export function setMarkup(element, value, { reuse = true, perItem = false, fields = false } = {}) {
  const items = perItem && Array.isArray(value) ? value.map(render) : null;
  const text = items ? items.join('') : markup(value);
  const last = written.get(element);
  const unchanged = last && last.first === element.firstChild && last.count === element.childNodes.length;
  if (reuse && unchanged && last.text === text && !fields) return;
  if (!(reuse && items && replaceChangedItems(element, items, fields))) {
    element.innerHTML = text;
    if (items && element.childNodes.length === items.length && element.children.length === items.length) {
      [...element.children].forEach((row, k) => itemOf.set(row, items[k]));
    }
  }
  written.set(element, { text, first: element.firstChild, count: element.childNodes.length });
}
