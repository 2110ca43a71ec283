import type { ReadonlySignal } from '@preact/signals-core';

import type { AppWatcherService } from '../controller/app-watcher/app-watcher-service';
import type { CaffeinateService } from '../controller/caffeinate/caffeinate-service';
import type { SettingsStore } from '../controller/settings/settings-store';
import type { LocaleService } from '../i18n/locale-service';

/**
 * What a popover page may use. The router hands it to each page element as its `services`
 * property before the element is connected.
 */
export interface PageServices {
  readonly locale: LocaleService;
  readonly settings: SettingsStore;
  readonly caffeinate: CaffeinateService;
  readonly appWatcher: AppWatcherService;
  /** The moment of the latest showing of the popover from hidden; null before the first. */
  readonly windowOpenedAt: ReadonlySignal<Date | null>;
  /** Goes up by one after each completed navigation, also one to the route already shown. */
  readonly navigations: ReadonlySignal<number>;
}

/** A page element as the router creates it. */
export interface PageElement extends HTMLElement {
  services: PageServices;
}
