import { describe, expect, it } from 'vitest';
import { WRITTEN_RULES, writtenPluralCategory } from '../../../ui/i18n/plural-rules';

// Numbers around every boundary of the written rules: whole and fractional, small and millions.
const NUMBERS = [
  0, 1, 2, 5, 11, 21, 101, 0.5, 1.5, 2.5, 1000000, 2000000, 1000001, 1500000, -1, -2,
];

describe('written-out plural rules', () => {
  it.each(Object.keys(WRITTEN_RULES))('choose as Intl does for %s', (language) => {
    const intl = new Intl.PluralRules(language);
    for (const n of NUMBERS)
      expect(writtenPluralCategory(language, n), `${language} ${n}`).toBe(intl.select(n));
  });

  it('follow the language of a regional tag, and give other for a language without rules', () => {
    expect(writtenPluralCategory('fr-CA', 0)).toBe('one');
    expect(writtenPluralCategory('de-AT', 1)).toBe('one');
    expect(writtenPluralCategory('pl', 1)).toBe('other');
  });
});
