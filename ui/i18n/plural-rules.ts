import type { PluralCategory } from './plural-texts';

// The resident's script engine has no Intl: there the cardinal rules of the UI's languages,
// written out, choose the form. `i` is the integer part, `v` the count of visible fraction
// digits, as Unicode's plural rules name them.

type Rule = (i: number, v: number) => PluralCategory;

const oneForExactlyOne: Rule = (i, v) => (i === 1 && v === 0 ? 'one' : 'other');

/** The written-out rules by language. */
export const WRITTEN_RULES: Readonly<Record<string, Rule>> = {
  en: oneForExactlyOne,
  de: oneForExactlyOne,
  fr: (i, v) => {
    if (i === 0 || i === 1) return 'one';
    return v === 0 && i % 1000000 === 0 ? 'many' : 'other';
  },
};

/** The written-out category of a finite number; `other` for a language without rules. */
export function writtenPluralCategory(language: string, n: number): PluralCategory {
  const rule = WRITTEN_RULES[language.split('-')[0] ?? ''];
  if (!rule) return 'other';
  const absolute = Math.abs(n);
  const fraction = String(absolute).split('.')[1] ?? '';
  return rule(Math.trunc(absolute), fraction.length);
}

// One rules object per language: making them is slow next to choosing with them.
const rulesByLanguage = new Map<string, Intl.PluralRules>();

/** The plural category of a finite number in `language`, by the engine's rules where it has them. */
export function pluralCategory(language: string, n: number): PluralCategory {
  if (typeof Intl === 'undefined') return writtenPluralCategory(language, n);
  let rules = rulesByLanguage.get(language);
  if (!rules) {
    rules = new Intl.PluralRules(language);
    rulesByLanguage.set(language, rules);
  }
  return rules.select(n);
}
