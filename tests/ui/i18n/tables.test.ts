import { describe, expect, it } from 'vitest';
import { TABLES } from '../../../ui/i18n/tables';
import { translationAssets } from '../../../ui/i18n/translation-assets-plugin';
import { keysOf, nodeAt, type TranslationTable } from '../../../ui/i18n/translation-table';

/** The text at a dotted key, or undefined for a branch or a missing key. */
function textAt(table: TranslationTable, key: string): string | undefined {
  const node = nodeAt(table, key);
  return typeof node === 'string' ? node : undefined;
}

const LANGUAGES = ['en', 'de', 'fr'] as const;
const allTexts = (language: (typeof LANGUAGES)[number]) =>
  keysOf(TABLES[language]).map((key) => textAt(TABLES[language], key));

const TRANSLATIONS = LANGUAGES.filter((language) => language !== 'en');

/** Every path in a table, texts and branches alike, as "path: text" or "path: branch". */
function shapeOf(table: TranslationTable, prefix = ''): string[] {
  return Object.entries(table).flatMap(([segment, node]) =>
    typeof node === 'string'
      ? [`${prefix}${segment}: text`]
      : [`${prefix}${segment}: branch`, ...shapeOf(node, `${prefix}${segment}.`)],
  );
}

/** The placeholder names a text uses, each once, sorted ("{{ value }}" names "value"). */
function placeholdersIn(text: string | undefined): string[] {
  const names = [...(text ?? '').matchAll(/\{\{ ?([^\s{}]+) ?\}\}/g)].map((match) => match[1]);
  return [...new Set(names)].sort();
}

describe('translation tables', () => {
  it.each(TRANSLATIONS)(
    '%s has exactly the keys of English, none missing and none extra',
    (language) => {
      const english = shapeOf(TABLES.en);
      const translated = shapeOf(TABLES[language]);
      expect({
        missing: english.filter((path) => !translated.includes(path)),
        extra: translated.filter((path) => !english.includes(path)),
      }).toEqual({ missing: [], extra: [] });
      expect(keysOf(TABLES[language])).toEqual(keysOf(TABLES.en));
    },
  );

  it.each(TRANSLATIONS)('%s uses the placeholders of each English text', (language) => {
    const differing = keysOf(TABLES.en)
      .map((key) => ({
        key,
        english: placeholdersIn(textAt(TABLES.en, key)),
        translated: placeholdersIn(textAt(TABLES[language], key)),
      }))
      .filter(({ english, translated }) => english.some((name) => !translated.includes(name)));
    expect(differing).toEqual([]);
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
      'apps.endsRun.timed',
      'apps.endsRun.untimed',
      'apps.heading',
      'calendar.startUntil',
      'menu.automatic.onBattery.body',
      'menu.automatic.onBattery.title',
      'menu.holders.keloRun',
      'menu.holders.nothingElse',
      'menu.holders.what.handleHibernateKey',
      'menu.holders.what.handlePowerKey',
      'menu.holders.what.idle',
      'menu.holders.what.shutdown',
      'menu.holders.what.switchUser',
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
      'shortcut.intro',
      'shortcut.notAKey',
      'shortcut.problem.invalid',
      'shortcut.problem.notOnKeyboard',
      'shortcut.problem.refused',
      'shortcut.problem.taken',
      'shortcut.problem.unsupported',
      'shortcut.status.registered',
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
