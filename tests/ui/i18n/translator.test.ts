import { describe, expect, it } from 'vitest';
import { Translator } from '../../../ui/i18n/translator';

function translator(): Translator {
  const t = new Translator();
  t.register('en', { menu: { quit: 'Quit', about: 'About {{name}}' }, only: { english: 'English only' } });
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
});
