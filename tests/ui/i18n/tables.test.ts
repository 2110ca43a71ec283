import { describe, expect, it } from 'vitest';
import { TABLES } from '../../../ui/i18n/tables';
import { translationAssets } from '../../../ui/i18n/translation-assets-plugin';
import { keysOf, textAt } from '../../../ui/i18n/translation-table';

const LANGUAGES = ['en', 'de', 'fr'] as const;
const allTexts = (language: (typeof LANGUAGES)[number]) =>
  keysOf(TABLES[language]).map((key) => textAt(TABLES[language], key));

describe('translation tables', () => {
  it('have identical key sets', () => {
    const english = keysOf(TABLES.en);
    expect(english).toHaveLength(56);
    expect(keysOf(TABLES.de)).toEqual(english);
    expect(keysOf(TABLES.fr)).toEqual(english);
  });

  it('use three full stops, never the ellipsis character', () => {
    for (const language of LANGUAGES) {
      expect(allTexts(language).filter((text) => text?.includes('\u2026'))).toEqual([]);
    }
    expect(textAt(TABLES.en, 'menu.keepAwakeFor.title')).toBe('Keep awake for...');
    expect(textAt(TABLES.de, 'menu.keepAwakeFor.custom')).toBe('Benutzerdefiniert...');
  });

  it('write French apostrophes and the blank before the colon as the key table has them', () => {
    const withTypographic = keysOf(TABLES.fr).filter((key) =>
      textAt(TABLES.fr, key)?.includes('\u2019'),
    );
    expect(withTypographic).toEqual([
      'apps.heading',
      'calendar.startUntil',
      'menu.preferences.notifyWhenRunEnds',
      'menu.preferences.preventDisplaySleep',
      'menu.whileUsingApps',
      'notice.lowBattery.body',
      'notice.reason.notRunning',
      'notice.reason.releaseFailed',
      'notice.reason.serviceError',
      'notice.reason.timeout',
      'notice.reason.unsupported',
      'notice.runEnded.title',
      'notice.runEnding.body',
      'notice.runEnding.title.one',
      'notice.runEnding.title.other',
      'notice.startFailed',
    ]);
    expect(textAt(TABLES.fr, 'about.hero')).toBe(
      "Gardez votre ordinateur éveillé pendant qu'il travaille.",
    );
    expect(textAt(TABLES.fr, 'about.heroMac')).toBe(
      "Gardez votre Mac éveillé pendant qu'il travaille.",
    );
    expect(textAt(TABLES.fr, 'menu.remaining')).toBe('Restant : {{value}}');
  });

  it('share one copyright text with the year placeholder', () => {
    const copyright = textAt(TABLES.en, 'about.copyright');
    expect(copyright).toMatch(/^© \{\{year\}\} \S/);
    expect(textAt(TABLES.de, 'about.copyright')).toBe(copyright);
    expect(textAt(TABLES.fr, 'about.copyright')).toBe(copyright);
  });

  it('are shipped as /i18n/LANG.json with the same nested content', () => {
    const assets = translationAssets();
    expect([...assets.keys()].sort()).toEqual(['i18n/de.json', 'i18n/en.json', 'i18n/fr.json']);
    for (const language of LANGUAGES) {
      expect(JSON.parse(assets.get(`i18n/${language}.json`) ?? '')).toEqual(TABLES[language]);
    }
  });
});
