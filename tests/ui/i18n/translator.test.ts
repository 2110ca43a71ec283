import { describe, expect, it } from 'vitest';
import { Translator } from '../../../ui/i18n/translator';

function translator(): Translator {
  const t = new Translator();
  t.register('en', {
    menu: { quit: 'Quit', about: 'About {{name}}' },
    only: { english: 'English only' },
  });
  t.register('de', { menu: { quit: 'Beenden', about: 'Über {{name}}' } });
  return t;
}

describe('Translator', () => {
  it('looks keys up in the current language, then English, then shows the key', () => {
    const t = translator();
    t.use('de');
    expect(t.translate('menu.quit')).toBe('Beenden');
    expect(t.translate('menu.about', { name: 'Kelo' })).toBe('Über Kelo');
    expect(t.translate('only.english')).toBe('English only');
    expect(t.translate('menu.missing')).toBe('menu.missing');
    // A branch is not a text.
    expect(t.translate('menu')).toBe('menu');
    expect(t.translate('menu.quit.deeper')).toBe('menu.quit.deeper');
  });

  it('starts in English and tells subscribers of each switch to another language', () => {
    const t = translator();
    const heard: string[] = [];
    t.onChange((language) => heard.push(`${language}:${t.translate('menu.quit')}`));
    expect(t.current.value).toBe('en');
    t.use('de');
    t.use('de');
    t.use('en');
    expect(heard).toEqual(['de:Beenden', 'en:Quit']);
    expect(t.languages()).toEqual(['en', 'de']);
  });

  it('chooses plural forms by the number in `value` and the rules of the language', () => {
    const t = new Translator();
    t.register('en', {
      apps: { one: '{{value}} App', other: '{{value}} Apps' },
      only: { one: 'one', other: 'other' },
    });
    t.register('de', { apps: { one: '{{value}} App', other: '{{value}} Apps' } });
    t.register('fr', { apps: { one: '{{value}} appli', other: '{{value}} applis' } });
    t.register('pl', {
      apps: {
        one: '{{value}} aplikacja',
        few: '{{value}} aplikacje',
        other: '{{value}} aplikacji',
      },
    });
    const cases: Array<[string, number, string]> = [
      ['en', 0, '0 Apps'],
      ['en', 1, '1 App'],
      ['en', 2, '2 Apps'],
      ['de', 1, '1 App'],
      ['de', 0, '0 Apps'],
      // French counts 0 and 1 as one.
      ['fr', 0, '0 appli'],
      ['fr', 1, '1 appli'],
      ['fr', 2, '2 applis'],
      // A category the table leaves out ("many" for 5) takes the other form.
      ['pl', 2, '2 aplikacje'],
      ['pl', 5, '5 aplikacji'],
    ];
    for (const [language, count, text] of cases) {
      t.use(language);
      expect(t.translate('apps', { value: count }), `${language} ${count}`).toBe(text);
    }
    t.use('de');
    // Missing in German: the English forms, chosen by English rules.
    expect(t.translate('only', { value: 1 })).toBe('one');
    // Without a number there is no category to choose by.
    expect(t.translate('apps')).toBe('{{value}} Apps');
    expect(t.translate('apps', { value: 'x' })).toBe('x Apps');
  });

  it('takes a branch for plural forms only when it holds nothing else', () => {
    const t = new Translator();
    t.register('en', {
      a: { one: 'one', other: 'other', extra: 'x' },
      b: { one: 'one' },
      c: { other: { one: 'deep' } },
    });
    expect(t.translate('a', { value: 1 })).toBe('a');
    expect(t.translate('b', { value: 1 })).toBe('b');
    expect(t.translate('c', { value: 1 })).toBe('c');
  });
});
