import { LocaleService, type DocumentLanguage } from '../i18n/locale-service';
import type { PageServices } from '../pages/page-services';
import { AppWatcherService } from './app-watcher/app-watcher-service';
import { BatteryService } from './battery/battery-service';
import { LowBatteryGuard } from './battery/low-battery-guard';
import { CaffeinateService } from './caffeinate/caffeinate-service';
import { StartFailureNotice } from './caffeinate/start-failure-notice';
import { ControlService } from './control/control-service';
import { Popover } from './popover/popover';
import { Router } from './popover/router';
import { ROUTES } from './popover/routes';
import { RunEndNotices } from './run-end/run-end-notices';
import { AutostartService } from './settings/autostart-service';
import { SettingsStore } from './settings/settings-store';
import { ThemeService } from './theme-service';
import { TrayMenuService } from './tray/tray-menu-service';

/** The UI controller's services; one of each for the life of the UI. */
export interface Services {
  /** First: the menu waits for the language it finds. */
  readonly locale: LocaleService;
  readonly settings: SettingsStore;
  readonly autostart: AutostartService;
  /** Tells the person why a start failed. */
  readonly startFailure: StartFailureNotice;
  readonly caffeinate: CaffeinateService;
  readonly battery: BatteryService;
  /** Ends runs on a low battery and holds the app watcher back meanwhile. */
  readonly lowBattery: LowBatteryGuard;
  readonly appWatcher: AppWatcherService;
  /** The end-of-run notice and the warning before it. */
  readonly runEndNotices: RunEndNotices;
  /** Answers the host's control requests and keeps it told of the state. */
  readonly control: ControlService;
  /** The popover's pages; the root view holds its outlet. */
  readonly router: Router;
  readonly popover: Popover;
  readonly trayMenu: TrayMenuService;
  readonly theme: ThemeService;
  /** What the router hands to each page. */
  readonly pages: PageServices;
  /** Ends every service's subscriptions and timers, last created first. */
  dispose(): void;
}

/**
 * Creates the services in start-up order. Each one starts its own work on creation: the settings
 * store opens `store.json`, the awake state controller asks the host for the current status, the
 * tray menu waits for the system locale.
 */
export function createServices(view: { documentLanguage: DocumentLanguage }): Services {
  const locale = new LocaleService(view.documentLanguage);
  const settings = new SettingsStore();
  const autostart = new AutostartService(settings);
  const startFailure = new StartFailureNotice(locale);
  const caffeinate = new CaffeinateService(settings, startFailure);
  const battery = new BatteryService();
  const lowBattery = new LowBatteryGuard({ settings, battery, caffeinate, locale });
  const appWatcher = new AppWatcherService(settings, lowBattery.watcherControl);
  const runEndNotices = new RunEndNotices({ settings, caffeinate, locale });
  const control = new ControlService({ settings, caffeinate, appWatcher });
  const router = new Router(ROUTES);
  const popover = new Popover(router);
  const trayMenu = new TrayMenuService({
    locale,
    settings,
    autostart,
    caffeinate,
    appWatcher,
    popover,
    startFailure,
    battery,
  });
  const theme = new ThemeService();
  const pages: PageServices = {
    locale,
    settings,
    caffeinate,
    appWatcher,
    windowOpenedAt: trayMenu.windowOpenedAt,
    navigations: router.navigations,
  };

  return {
    locale,
    settings,
    autostart,
    startFailure,
    caffeinate,
    battery,
    lowBattery,
    appWatcher,
    runEndNotices,
    control,
    router,
    popover,
    trayMenu,
    theme,
    pages,
    dispose() {
      theme.dispose();
      trayMenu.dispose();
      popover.dispose();
      control.dispose();
      runEndNotices.dispose();
      appWatcher.dispose();
      lowBattery.dispose();
      battery.dispose();
      caffeinate.dispose();
      startFailure.dispose();
      autostart.dispose();
      settings.dispose();
      locale.dispose();
    },
  };
}
