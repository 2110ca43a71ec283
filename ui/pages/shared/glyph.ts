import { html, type TemplateResult } from 'lit';
import { unsafeSVG } from 'lit/directives/unsafe-svg.js';
import type { IconNode } from 'lucide';

const markup = new WeakMap<IconNode, string>();

const escapeAttribute = (value: unknown) =>
  String(value).replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');

// The shapes come from the lucide package, never from outside, so writing them as markup is safe.
function shapesOf(node: IconNode): string {
  let text = markup.get(node);
  if (text === undefined) {
    text = node
      .map(([tag, attributes]) => {
        const list = Object.entries(attributes)
          .filter(([, value]) => value !== undefined)
          .map(([name, value]) => ` ${name}="${escapeAttribute(value)}"`)
          .join('');
        return `<${tag}${list}/>`;
      })
      .join('');
    markup.set(node, text);
  }
  return text;
}

/** A lucide outline glyph, `size` pixels square, in the text colour; hidden from assistive tools. */
export function glyph(node: IconNode, size: number): TemplateResult {
  return html`<svg
    class="glyph"
    xmlns="http://www.w3.org/2000/svg"
    width=${size}
    height=${size}
    viewBox="0 0 24 24"
    fill="none"
    stroke="currentColor"
    stroke-width="2"
    stroke-linecap="round"
    stroke-linejoin="round"
    aria-hidden="true"
    focusable="false"
  >${unsafeSVG(shapesOf(node))}</svg>`;
}
