import { LocaleService } from '../i18n/locale-service';
import { AppWatcherService } from './app-watcher/app-watcher-service';
import { AutomaticService } from './automatic/automatic-service';
import { BatteryService } from './battery/battery-service';
import { LowBatteryGuard } from './battery/low-battery-guard';
import { CaffeinateService } from './caffeinate/caffeinate-service';
import { StartFailureNotice } from './caffeinate/start-failure-notice';
import { CommandHoldsService } from './control/command-holds-service';
import { HoldersService } from './holders/holders-service';
import { ControlService } from './control/control-service';
import { PageLink } from './popover/page-link';
import { PopoverLauncher } from './popover/popover-launcher';
import { RunEndNotices } from './run-end/run-end-notices';
import { AutostartService } from './settings/autostart-service';
import { SettingsStore } from './settings/settings-store';
import { ShortcutService } from './shortcut/shortcut-service';
import { ThemeService } from './theme-service';
import { TrayMenuService } from './tray/tray-menu-service';

/** The UI controller's services; one of each for the life of the resident. */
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
  /** Keeps the computer awake by itself while media plays or a window is full screen. */
  readonly automatic: AutomaticService;
  readonly appWatcher: AppWatcherService;
  /** The end-of-run notice and the warning before it. */
  readonly runEndNotices: RunEndNotices;
  /** Answers the host's control requests and keeps it told of the state. */
  readonly control: ControlService;
  /** The commands keeping the computer awake beside the person's run. */
  readonly commandHolds: CommandHoldsService;
  /** What keeps the computer awake, Kelo's own holds among it. */
  readonly holders: HoldersService;
  /** The global shortcut that starts and stops Kelo. */
  readonly shortcut: ShortcutService;
  /** Opens the popover, a process of its own, at a page. */
  readonly popover: PopoverLauncher;
  readonly trayMenu: TrayMenuService;
  readonly theme: ThemeService;
  /** Keeps the popover's pages told of the state and carries out their commands. */
  readonly pageLink: PageLink;
  /** Ends every service's subscriptions and timers, last created first. */
  dispose(): void;
}

/**
 * Creates the services in start-up order. Each one starts its own work on creation: the settings
 * store opens `store.json`, the awake state controller asks the host for the current status, the
 * tray menu waits for the system locale.
 */
export function createServices(): Services {
  const locale = new LocaleService();
  const settings = new SettingsStore();
  const autostart = new AutostartService(settings);
  const startFailure = new StartFailureNotice(locale);
  const caffeinate = new CaffeinateService(settings, startFailure);
  const battery = new BatteryService();
  const lowBattery = new LowBatteryGuard({ settings, battery, caffeinate, locale });
  const automatic = new AutomaticService({
    settings,
    battery,
    locale,
    watcherControl: lowBattery.watcherControl,
  });
  const appWatcher = new AppWatcherService(settings, automatic.watcherControl);
  const runEndNotices = new RunEndNotices({ settings, caffeinate, locale });
  const control = new ControlService({ settings, caffeinate, appWatcher });
  const commandHolds = new CommandHoldsService();
  const holders = new HoldersService({ caffeinate, commandHolds });
  const shortcut = new ShortcutService({ settings, caffeinate, appWatcher });
  const popover = new PopoverLauncher();
  const trayMenu = new TrayMenuService({
    locale,
    settings,
    autostart,
    caffeinate,
    appWatcher,
    popover,
    startFailure,
    battery,
    commandHolds,
    automatic,
    holders,
    shortcut,
  });
  const theme = new ThemeService();
  const pageLink = new PageLink({ caffeinate, appWatcher, settings, theme, locale, shortcut });

  return {
    locale,
    settings,
    autostart,
    startFailure,
    caffeinate,
    battery,
    lowBattery,
    automatic,
    appWatcher,
    runEndNotices,
    control,
    commandHolds,
    holders,
    shortcut,
    popover,
    trayMenu,
    theme,
    pageLink,
    dispose() {
      pageLink.dispose();
      theme.dispose();
      trayMenu.dispose();
      holders.dispose();
      shortcut.dispose();
      commandHolds.dispose();
      control.dispose();
      runEndNotices.dispose();
      appWatcher.dispose();
      automatic.dispose();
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
