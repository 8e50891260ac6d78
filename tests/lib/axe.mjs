// axe-core inside the page under test: the pinned copy from node_modules is
// evaluated in the page (a script element would be refused by the page's
// content policy, which stays in force) and run over the whole document or one
// part of it, with the page's animations finished first so colours are
// measured at rest.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const AXE_SOURCE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

/** Adds axe to the page (again after every reload). */
export async function injectAxe(page) {
  await page.evaluate(AXE_SOURCE);
}

/**
 * The rules axe finds broken in `selector` (the whole document when null):
 * [{ id, impact, nodes: [{ target, ratio }] }], `ratio` being the measured
 * contrast for colour-contrast findings.
 */
export async function axeViolations(page, selector = null) {
  return page.evaluate(async (part) => {
    for (const animation of document.getAnimations()) animation.finish();
    const context = part ? { include: [[part]] } : document;
    const result = await window.axe.run(context, { resultTypes: ['violations'] });
    return result.violations.map((rule) => ({
      id: rule.id,
      impact: rule.impact,
      nodes: rule.nodes.map((node) => ({
        target: node.target.join(' '),
        ratio: node.any.find((check) => check.data && check.data.contrastRatio)?.data.contrastRatio ?? null,
      })),
    }));
  }, selector);
}

/** Findings that block: impact serious or critical. */
export function blocking(violations) {
  return violations.filter((rule) => rule.impact === 'serious' || rule.impact === 'critical');
}

/** One line per finding, for an assertion message or a report. Contrast
 *  examples are picked one per measured ratio, so the line shows different
 *  colour pairs rather than the same one on five navigation buttons. */
export function describeViolations(violations, examples = 3) {
  return violations
    .map((rule) => {
      const seen = new Set();
      const shown = rule.nodes
        .filter((node) => {
          const key = node.ratio ?? node.target;
          if (seen.has(key)) return false;
          seen.add(key);
          return true;
        })
        .slice(0, examples)
        .map((node) => (node.ratio ? `${node.target} (${node.ratio}:1)` : node.target))
        .join(', ');
      return `${rule.id} [${rule.impact}] ×${rule.nodes.length}: ${shown}`;
    })
    .join('\n');
}
