import { readdirSync, readFileSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';

import { describe, expect, it } from 'vitest';

const UI = resolve(import.meta.dirname, '../../../ui');

// Colour functions the popover's engine (Chromium 102) cannot read. A variable holding one is
// invalid wherever it is used, so the page loses the colour altogether.
const UNREADABLE = /\b(?:oklch|oklab|lab|lch|color-mix|color|light-dark)\(/g;

/** Every stylesheet of the UI: the .css files and the css`...` templates of the components. */
function stylesheets(): { file: string; text: string }[] {
  const sheets: { file: string; text: string }[] = [];
  for (const entry of readdirSync(UI, { recursive: true, encoding: 'utf8' })) {
    const path = join(UI, entry);
    const file = relative(UI, path);
    if (entry.endsWith('.css')) sheets.push({ file, text: readFileSync(path, 'utf8') });
    else if (entry.endsWith('.ts'))
      for (const [, text] of readFileSync(path, 'utf8').matchAll(/\bcss`([^`]*)`/g))
        sheets.push({ file, text: text ?? '' });
  }
  return sheets;
}

function withoutComments(css: string): string {
  return css.replace(/\/\*[\s\S]*?\*\//g, '');
}

describe('the UI stylesheets', () => {
  it('write colours only in forms the popover engine reads', () => {
    const sheets = stylesheets();
    expect(sheets.some((sheet) => sheet.file === join('assets', 'styles.css'))).toBe(true);
    const unreadable = sheets.flatMap(({ file, text }) =>
      [...withoutComments(text).matchAll(UNREADABLE)].map((match) => `${file}: ${match[0]}`),
    );
    expect(unreadable).toEqual([]);
  });

  it('finds the colour functions it looks for', () => {
    const found =
      'a: oklch(1 0 0); b: color-mix(in srgb, red, blue); c: lab(50% 0 0); d: label(x); e: rgb(1 2 3)'.match(
        UNREADABLE,
      );
    expect(found).toEqual(['oklch(', 'color-mix(', 'lab(']);
  });
});
