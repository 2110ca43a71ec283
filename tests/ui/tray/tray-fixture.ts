import { vi } from 'vitest';
import { AppWatcherService } from '../../../ui/controller/app-watcher/app-watcher-service';
import { AutomaticService } from '../../../ui/controller/automatic/automatic-service';
import { BatteryService } from '../../../ui/controller/battery/battery-service';
import { CaffeinateService } from '../../../ui/controller/caffeinate/caffeinate-service';
import { StartFailureNotice } from '../../../ui/controller/caffeinate/start-failure-notice';
import { AutostartService } from '../../../ui/controller/settings/autostart-service';
import { SettingsStore } from '../../../ui/controller/settings/settings-store';
import { reactive } from '../../../ui/controller/reactive';
import {
  TrayMenuService,
  type PopoverControl,
} from '../../../ui/controller/tray/tray-menu-service';
import type { BatteryState } from '../../../ui/host/battery';
import type { HolderReport } from '../../../ui/host/holders';
import type { JsonValue } from '../../../ui/host/store';
import { LocaleService } from '../../../ui/i18n/locale-service';
import { NO_SHORTCUT, type ShortcutStatus } from '../../../ui/shared/shortcut-status';
import { FakeHost } from '../fakes/fake-host';
import { FakeAutomatic } from '../support/fake-automatic';
import { FakeAwakeState } from '../support/fake-awake-state';
import { FakeBattery } from '../support/fake-battery';
import { FakeKeyValueStore } from '../support/fake-key-value-store';
import { FakeLoginItem } from '../support/fake-login-item';
import { FakeNotices } from '../support/fake-notices';
import { installFakeHost, settle } from '../support/host-setup';
import { FakeShellMenus } from './fake-shell-menus';

/** The popover as the menu sees it: records the routes it is asked to show. */
export class RecordingPopover implements PopoverControl {
  readonly routes: string[] = [];
  showWindow(route = '/'): Promise<void> {
    this.routes.push(route);
    return Promise.resolve();
  }
}

export interface TrayOptions {
  /** What the system reports as its locale; null for none. */
  readonly locale?: string | null;
  /** What `store.json` holds at start. */
  readonly stored?: Record<string, JsonValue>;
  /** Whether any watched application is running. */
  readonly appsRunning?: boolean;
  /** The battery the host reports; none by default, as on a desktop computer. */
  readonly battery?: BatteryState;
  /** Whether the host can know a full-screen window (false as on Wayland); true unless given. */
  readonly fullScreenKnown?: boolean;
  /** Set up the host before the services start. */
  readonly before?: (fixture: {
    host: FakeHost;
    awake: FakeAwakeState;
    menus: FakeShellMenus;
    notices: FakeNotices;
  }) => void;
}

/** The tray menu with the real services around it, over a fake host. */
export class TrayFixture {
  readonly host: FakeHost;
  readonly menus: FakeShellMenus;
  readonly awake: FakeAwakeState;
  readonly store: FakeKeyValueStore;
  readonly login: FakeLoginItem;
  readonly notices: FakeNotices;
  readonly battery: FakeBattery;
  readonly automaticHost: FakeAutomatic;
  readonly popover = new RecordingPopover();
  readonly locale: LocaleService;
  readonly settings: SettingsStore;
  readonly autostart: AutostartService;
  readonly startFailure: StartFailureNotice;
  readonly batteryService: BatteryService;
  readonly caffeinate: CaffeinateService;
  readonly appWatcher: AppWatcherService;
  readonly automatic: AutomaticService;
  readonly trayMenu: TrayMenuService;
  /** The commands held for, as the host would report them. */
  readonly commandHolds = { names: reactive<readonly string[]>([]) };
  /** What keeps the computer awake, as the holders service would report it. */
  readonly holders = { report: reactive<HolderReport | null>(null) };
  /** The global shortcut's status, as the shortcut service would hold it. */
  readonly shortcut = { status: reactive<ShortcutStatus>(NO_SHORTCUT) };
  appsRunning: boolean;

  private constructor(options: TrayOptions) {
    this.host = installFakeHost();
    this.menus = new FakeShellMenus(this.host);
    this.awake = new FakeAwakeState(this.host);
    this.store = new FakeKeyValueStore(this.host, options.stored);
    this.login = new FakeLoginItem(this.host);
    this.notices = new FakeNotices(this.host);
    this.battery = new FakeBattery(
      this.host,
      options.battery ?? { available: false, onBattery: false, percentage: 0 },
    );
    this.automaticHost = new FakeAutomatic(this.host, options.fullScreenKnown ?? true);
    this.appsRunning = options.appsRunning ?? false;
    this.host.handle('are_apps_running', () => this.appsRunning);
    const locale = options.locale === undefined ? 'en-US' : options.locale;
    this.host.handle('os.locale', () => locale);
    options.before?.(this);

    this.locale = new LocaleService({ set: () => undefined });
    this.settings = new SettingsStore();
    this.autostart = new AutostartService(this.settings);
    this.startFailure = new StartFailureNotice(this.locale);
    this.caffeinate = new CaffeinateService(this.settings, this.startFailure);
    this.batteryService = new BatteryService();
    this.automatic = new AutomaticService({
      settings: this.settings,
      battery: this.batteryService,
      locale: this.locale,
      watcherControl: this.caffeinate,
    });
    this.appWatcher = new AppWatcherService(this.settings, this.automatic.watcherControl);
    this.trayMenu = new TrayMenuService({
      locale: this.locale,
      settings: this.settings,
      autostart: this.autostart,
      caffeinate: this.caffeinate,
      appWatcher: this.appWatcher,
      popover: this.popover,
      startFailure: this.startFailure,
      battery: this.batteryService,
      commandHolds: this.commandHolds,
      automatic: this.automatic,
      holders: this.holders,
      shortcut: this.shortcut,
    });
  }

  /** Starts everything and waits until the menu is built (or start-up gave up). */
  static async start(options: TrayOptions = {}): Promise<TrayFixture> {
    const fixture = new TrayFixture(options);
    await fixture.settings.ready;
    await settle();
    return fixture;
  }

  /** Lets time pass, with every answer and reaction that falls due. */
  async advance(ms: number): Promise<void> {
    await vi.advanceTimersByTimeAsync(ms);
    await settle();
  }

  /** The texts of the duration submenu, in order. */
  durationTexts(): string[] {
    return (this.menus.row('timeout').items ?? []).map((row) => row.text);
  }

  dispose(): void {
    this.trayMenu.dispose();
    this.appWatcher.dispose();
    this.automatic.dispose();
    this.batteryService.dispose();
    this.caffeinate.dispose();
    this.startFailure.dispose();
    this.autostart.dispose();
    this.settings.dispose();
    this.locale.dispose();
  }
}
