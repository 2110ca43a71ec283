import { describe, expect, it } from 'vitest';
import { HOLDER_ROWS, holderTexts } from '../../../ui/controller/tray/holder-rows';
import type { Translate } from '../../../ui/controller/tray/tray-menu-layout';
import type { HolderReport, OtherHolder } from '../../../ui/host/holders';
import { TABLES } from '../../../ui/i18n/tables';
import { Translator } from '../../../ui/i18n/translator';

function translate(language: string) {
  const translator = new Translator();
  for (const [name, table] of Object.entries(TABLES)) translator.register(name, table);
  translator.use(language);
  const t: Translate = (key, params) => translator.translate(key, params);
  return t;
}

const en = translate('en');
const other = (who: string, why: string, what: string[], mode = 'block'): OtherHolder => ({
  who,
  why,
  what,
  mode,
});
const report = (parts: Partial<HolderReport>): HolderReport => ({
  own: [],
  others: [],
  more: 0,
  ...parts,
});

describe('the rows of "What keeps this computer awake"', () => {
  it.each<[string, HolderReport | null, boolean, string[]]>([
    ['before the first answer', null, false, ['Checking...']],
    ['nothing at all', report({}), false, ['Nothing is keeping this computer awake']],
    [
      'only Kelo’s own run, with the display',
      report({ own: [{ kind: 'run', name: '', display: false }] }),
      true,
      [
        'Kelo: Keeping awake as you asked — blocks sleep and screen blanking',
        'Nothing else is keeping this computer awake',
      ],
    ],
    [
      'Kelo’s holds and other programs’',
      report({
        own: [
          { kind: 'run', name: '', display: true },
          { kind: 'hold', name: 'make', display: true },
          { kind: 'automatic', name: 'media playing', display: true },
          { kind: 'automatic', name: 'a rule of a newer host', display: false },
        ],
        others: [
          other('Firefox', 'Playing video', ['sleep', 'idle']),
          other('gnome-shell', 'Locking the screen first', ['sleep'], 'delay'),
          other('apt', 'Upgrading', ['shutdown', 'sleep', 'handle-lid-switch'], 'block-weak'),
          other('', '', ['sleep']),
          other('backup', 'Copying', []),
          other('odd', 'New lock', ['fly-away']),
        ],
      }),
      false,
      [
        'Kelo: Keeping awake as you asked — blocks sleep',
        'Kelo: For “make” — blocks sleep and screen blanking',
        'Kelo: Automatically, while media plays — blocks sleep and screen blanking',
        'Kelo: For “a rule of a newer host” — blocks sleep',
        'Firefox: Playing video — blocks sleep and screen blanking',
        'gnome-shell: Locking the screen first — delays sleep',
        'apt: Upgrading — blocks shutdown, sleep and the lid switch',
        'An unnamed program — blocks sleep',
        'backup: Copying',
        'odd: New lock — blocks fly-away',
      ],
    ],
    [
      'a count from the host only',
      report({ others: [other('a', 'b', ['sleep'])], more: 4 }),
      false,
      ['a: b — blocks sleep', 'and 4 more'],
    ],
    [
      'no other program named, but some left unread',
      report({ own: [{ kind: 'run', name: '', display: false }], more: 1 }),
      false,
      ['Kelo: Keeping awake as you asked — blocks sleep', 'and 1 more'],
    ],
  ])('%s', (_, shown, runDisplay, texts) => {
    expect(holderTexts(en, shown, runDisplay)).toEqual(texts);
  });

  it('names at most twenty holders and counts the rest, whatever the host sent', () => {
    const others = Array.from({ length: 3000 }, (_, i) => other(`app ${i}`, 'x', ['sleep']));
    const texts = holderTexts(en, report({ others, more: 7 }), false);
    expect(texts).toHaveLength(HOLDER_ROWS + 1);
    expect(texts[HOLDER_ROWS - 1]).toBe('app 19: x — blocks sleep');
    expect(texts.at(-1)).toBe('and 2987 more');
  });

  it('passes outside texts through as they are: no placeholder in them is filled', () => {
    const texts = holderTexts(
      en,
      report({ others: [other('{{effect}} & Co', 'A {{who}} reason & more', ['sleep'])] }),
      false,
    );
    // The menu shows '&' as it is: the shell doubles it for Qt.
    expect(texts[0]).toBe('{{effect}} & Co: A {{who}} reason & more — blocks sleep');
  });

  it.each<[string, string[]]>([
    [
      'de',
      [
        'Kelo: Für „make“ – verhindert den Ruhezustand und das Ausschalten des Bildschirms',
        'Firefox: Video – verzögert das Herunterfahren',
        'Totem: Film – verhindert das Abmelden, den Benutzerwechsel und den Ruhezustand',
        'und 1 weiterer',
      ],
    ],
    [
      'fr',
      [
        'Kelo : pour « make » – empêche la mise en veille et la mise en veille de l’écran',
        'Firefox : Video – retarde l’arrêt',
        'Totem : Film – empêche la déconnexion, le changement d’utilisateur et la mise en veille',
        'et 1 autre',
      ],
    ],
  ])('reads naturally in %s, plural of the count included', (language, texts) => {
    const shown = report({
      own: [{ kind: 'hold', name: 'make', display: true }],
      others: [
        other('Firefox', 'Video', ['shutdown'], 'delay'),
        other('Totem', 'Film', ['logout', 'switch-user', 'sleep']),
      ],
      more: 1,
    });
    expect(holderTexts(translate(language), shown, false)).toEqual(texts);
  });

  it('says "and 2 more" in the plural in each language', () => {
    const shown = report({ others: [other('a', 'b', [])], more: 2 });
    expect(holderTexts(translate('de'), shown, false).at(-1)).toBe('und 2 weitere');
    expect(holderTexts(translate('fr'), shown, false).at(-1)).toBe('et 2 autres');
  });
});
