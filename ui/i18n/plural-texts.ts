import type { Params } from './placeholders';
import { pluralCategory } from './plural-rules';
import type { TranslationTable } from './translation-table';

/** The plural categories of Unicode's plural rules, as Unicode's plural rules name them. */
export type PluralCategory = 'zero' | 'one' | 'two' | 'few' | 'many' | 'other';

/**
 * A text with a form per plural category of its language, chosen by the number in its `value`
 * parameter: `{ one: 'Monitor {{value}} App', other: 'Monitor {{value}} Apps' }`. A language
 * uses the categories it has; `other` is the form for every category left out.
 */
export type PluralTexts = { readonly other: string } & {
  readonly [C in Exclude<PluralCategory, 'other'>]?: string;
};

const CATEGORIES: ReadonlySet<string> = new Set<PluralCategory>([
  'zero',
  'one',
  'two',
  'few',
  'many',
  'other',
]);

/** Whether a table node is a set of plural forms: only category names, `other` among them, all texts. */
export function isPluralTexts(node: string | TranslationTable | undefined): node is PluralTexts {
  if (node === undefined || typeof node === 'string' || typeof node['other'] !== 'string')
    return false;
  return Object.entries(node).every(
    ([category, text]) => CATEGORIES.has(category) && typeof text === 'string',
  );
}

/** The form for the number in `params.value` in `language`; `other` without a number. */
export function pluralForm(texts: PluralTexts, language: string, params?: Params): string {
  const count = params?.['value'];
  if (typeof count !== 'number' || !Number.isFinite(count)) return texts.other;
  return texts[pluralCategory(language, count)] ?? texts.other;
}
