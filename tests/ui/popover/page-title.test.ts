import { signal } from '@preact/signals-core';
import { describe, expect, it } from 'vitest';
import { bindPageTitle, pageTitle } from '../../../ui/popover/page-title';
import { TABLES } from '../../../ui/i18n/tables';
import { Translator } from '../../../ui/i18n/translator';

function translator(): Translator {
  const t = new Translator();
  for (const [language, table] of Object.entries(TABLES)) t.register(language, table);
  return t;
}

describe('pageTitle', () => {
  it.each([
    ['en', '', 'Custom end time \u2013 Kelo'],
    ['en', 'app-list', 'Apps that keep the computer awake \u2013 Kelo'],
    ['en', 'about', 'About Kelo'],
    ['de', '', 'Eigenes Ende \u2013 Kelo'],
    ['de', 'about', 'Über Kelo'],
    ['fr', 'app-list', 'Applis qui gardent l\u2019ordinateur éveillé \u2013 Kelo'],
    ['de', 'shortcut', 'Tastenkürzel \u2013 Kelo'],
    ['en', null, 'Kelo'],
    ['en', 'unknown', 'Kelo'],
  ])('%s, route %o: %s', (language, route, title) => {
    const t = translator();
    t.use(language);
    expect(pageTitle(t, route)).toBe(title);
  });

  it('follows the route and the language', () => {
    const documentStub = { title: 'kelo' };
    const saved = globalThis.document;
    Object.assign(globalThis, { document: documentStub });
    try {
      const t = translator();
      const route = signal<string | null>(null);
      const stop = bindPageTitle(route, t);
      expect(documentStub.title).toBe('kelo');
      route.value = '';
      expect(documentStub.title).toBe('Custom end time \u2013 Kelo');
      route.value = 'about';
      expect(documentStub.title).toBe('About Kelo');
      t.use('fr');
      expect(documentStub.title).toBe('À propos de Kelo');
      stop();
      route.value = '';
      expect(documentStub.title).toBe('À propos de Kelo');
    } finally {
      Object.assign(globalThis, { document: saved });
    }
  });
});
