import type { ReadonlySignal } from '@preact/signals-core';

import type { LocaleService } from '../i18n/locale-service';
import type { AwakeStatus } from '../shared/awake-status';
import type { ShortcutStatus } from '../shared/shortcut-status';

/** The awake state as a page sees it; the controller, in the resident, owns it. */
export interface PageCaffeinate {
  readonly running: ReadonlySignal<boolean>;
  /** The host's latest record of the run, its start and duration included. */
  readonly status: { readonly value: AwakeStatus };
  /** `timeout` in whole seconds; 0 or absent means no limit. */
  start(options: { readonly timeout?: number }): Promise<unknown>;
  stop(): Promise<void>;
}

/** The watched applications as a page sees them. */
export interface PageAppWatcher {
  /** The watched paths; a new list only when the list itself changes. */
  readonly apps: ReadonlySignal<readonly string[]>;
  /** Replaces the watch list. */
  watch(paths: readonly string[]): void;
}

/** What a page may do with the settings. */
export interface PageSettings {
  /** Drops watched paths that are not among `installedPaths`. */
  cleanupUninstalledApps(installedPaths: readonly string[]): void;
}

/** The global shortcut as a page sees it. */
export interface PageShortcut {
  /** What became of the keys the settings name. */
  readonly status: ReadonlySignal<ShortcutStatus>;
  /** Keeps the keys in portable text, "" for none, and registers them. */
  save(sequence: string): Promise<void>;
  /** The page takes keys (true) or no longer (false); the saved ones are let go meanwhile. */
  capture(capturing: boolean): void;
}

/**
 * What a popover page may use. The router hands it to each page element as its `services`
 * property before the element is connected.
 */
export interface PageServices {
  readonly locale: LocaleService;
  readonly settings: PageSettings;
  readonly caffeinate: PageCaffeinate;
  readonly appWatcher: PageAppWatcher;
  readonly shortcut: PageShortcut;
  /** The moment of the latest showing of the popover from hidden; null before the first. */
  readonly windowOpenedAt: ReadonlySignal<Date | null>;
  /** Goes up by one after each completed navigation, also one to the route already shown. */
  readonly navigations: ReadonlySignal<number>;
}

/** A page element as the router creates it. */
export interface PageElement extends HTMLElement {
  services: PageServices;
}
