import { effect, type ReadonlySignal } from '@preact/signals-core';
import type { Translator } from '../i18n/translator';

/** The product name as window titles show it. */
const PRODUCT = 'Kelo';

const HEADING_KEYS: Readonly<Record<string, string>> = {
  '': 'calendar.heading',
  'app-list': 'apps.heading',
  shortcut: 'shortcut.heading',
};

/** The popover window's title for a route: "About Kelo", or the page's heading and the product. */
export function pageTitle(translator: Translator, route: string | null): string {
  if (route === 'about') return translator.translate('menu.about', { name: PRODUCT });
  const key = route === null ? undefined : HEADING_KEYS[route];
  return key === undefined ? PRODUCT : `${translator.translate(key)} \u2013 ${PRODUCT}`;
}

/**
 * Keeps the document's title, which the host shows as the window's title and screen readers
 * announce, naming the page shown in the current language. Before the first page the document
 * keeps its own title.
 */
export function bindPageTitle(
  route: ReadonlySignal<string | null>,
  translator: Translator,
): () => void {
  return effect(() => {
    void translator.current.value;
    const shown = route.value;
    if (shown !== null) document.title = pageTitle(translator, shown);
  });
}
