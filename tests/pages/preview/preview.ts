// One popover page on a simulated host, for the page tests. Never part of the shipped UI.
import '../../../ui/assets/styles.css';
import { signal } from '@preact/signals-core';
import { AppWatcherService } from '../../../ui/controller/app-watcher/app-watcher-service';
import { CaffeinateService } from '../../../ui/controller/caffeinate/caffeinate-service';
import { SettingsStore } from '../../../ui/controller/settings/settings-store';
import { ShortcutService } from '../../../ui/controller/shortcut/shortcut-service';
import { bindThemeToDocument, followColorScheme } from '../../../ui/popover/theme-document';
import { ThemeService } from '../../../ui/controller/theme-service';
import { useHostTransport } from '../../../ui/host/transport/calls';
import { documentLanguage } from '../../../ui/popover/document-language';
import { LocaleService } from '../../../ui/i18n/locale-service';
import type { PageElement, PageServices } from '../../../ui/pages/page-services';
import { PreviewHost } from './preview-host';
import type { PreviewPage, Scenario } from './scenario';

followColorScheme();

const PAGES: Record<PreviewPage, { tag: string; load: () => Promise<unknown> }> = {
  home: { tag: 'app-caffeinate-control', load: () => import('../../../ui/pages/home-component') },
  'app-list': { tag: 'app-app-list', load: () => import('../../../ui/pages/app-list-component') },
  about: { tag: 'app-about', load: () => import('../../../ui/pages/about-component') },
  shortcut: { tag: 'app-shortcut', load: () => import('../../../ui/pages/shortcut-component') },
};

const scenario: Scenario = window.keloScenario ?? { page: 'home' };
const host = new PreviewHost(scenario);
useHostTransport(host);

const locale = new LocaleService(documentLanguage);
const settings = new SettingsStore();
const caffeinate = new CaffeinateService(settings);
const appWatcher = new AppWatcherService(settings, caffeinate);
const shortcut = new ShortcutService({ settings, caffeinate, appWatcher });
if (scenario.theme !== undefined) bindThemeToDocument(new ThemeService());
const windowOpenedAt = signal<Date | null>(scenario.opened === false ? null : new Date());
const navigations = signal(0);

const services: PageServices = {
  locale,
  settings,
  caffeinate,
  appWatcher,
  shortcut: {
    status: shortcut.status,
    save: (sequence) => Promise.resolve(shortcut.save(sequence)),
    capture: (capturing) => shortcut.capture(capturing),
  },
  windowOpenedAt,
  navigations,
};

async function mount(): Promise<void> {
  // As in the program: the menu (and so every page) waits for the language and the settings.
  if (scenario.locale !== null) await locale.waitForLocale();
  await settings.ready;
  const page = PAGES[scenario.page];
  await page.load();
  const element = document.createElement(page.tag) as PageElement;
  element.services = services;
  document.getElementById('popover')?.append(element);
  await (element as unknown as { updateComplete: Promise<unknown> }).updateComplete;
}

window.keloPreview = {
  ready: mount(),
  calls: () => structuredClone(host.calls),
  setAnswer: (name, answer) => host.setAnswer(name, answer),
  release: (name, answer) => host.release(name, answer),
  emit: (event, payload) => host.emit(event, payload),
  open: () => {
    windowOpenedAt.value = new Date();
  },
  navigate: () => {
    navigations.value++;
  },
  settings: () => structuredClone(settings.value.peek()),
};
