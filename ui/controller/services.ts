import { AppWatcherService } from './app-watcher/app-watcher-service';
import { CaffeinateService } from './caffeinate/caffeinate-service';
import { AutostartService } from './settings/autostart-service';
import { SettingsStore } from './settings/settings-store';

/** The UI controller's services; one of each for the life of the UI. */
export interface Services {
  // LocaleService (first: the menu waits for the language it finds).
  readonly settings: SettingsStore;
  readonly autostart: AutostartService;
  readonly caffeinate: CaffeinateService;
  readonly appWatcher: AppWatcherService;
  // TrayMenuService, then ThemeService.
  /** Ends every service's subscriptions and timers, last created first. */
  dispose(): void;
}

/**
 * Creates the services in start-up order. Each one starts its own work on creation: the settings
 * store opens `store.json`, the awake state controller asks the host for the current status.
 */
export function createServices(): Services {
  // LocaleService goes here, before everything that shows text.
  const settings = new SettingsStore();
  const autostart = new AutostartService(settings);
  const caffeinate = new CaffeinateService(settings);
  const appWatcher = new AppWatcherService(settings, caffeinate);
  // TrayMenuService and ThemeService go here, in that order; they read the services above.

  return {
    settings,
    autostart,
    caffeinate,
    appWatcher,
    dispose() {
      appWatcher.dispose();
      caffeinate.dispose();
      autostart.dispose();
      settings.dispose();
    },
  };
}
