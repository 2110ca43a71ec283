import { app } from '../../host/app';
import { listen } from '../../host/host';
import { Menu, onMenuAction, type MenuAction, type MenuRow } from '../../host/menu';
import { TrayIcon } from '../../host/tray';
import type { Translator } from '../../i18n/translator';
import type { AppWatcherService } from '../app-watcher/app-watcher-service';
import { failureText, type FailureReason } from '../caffeinate/awake-failure';
import type { CaffeinateService } from '../caffeinate/caffeinate-service';
import { reaction, reactive, untracked, type ReadonlyReactive } from '../reactive';
import type { AutostartService } from '../settings/autostart-service';
import type { Settings } from '../settings/settings';
import type { SettingsStore } from '../settings/settings-store';
import { SerialQueue } from './serial-queue';
import { trayImage } from './tray-images';
import {
  BATTERY_ROW_POSITION,
  DURATION_ROWS,
  DYNAMIC_ROW_POSITION,
  ROUTE,
  ROW,
  aboutText,
  durationText,
  initialMenu,
  remainingRow,
  remainingText,
  statusImage,
  stopOnLowBatteryRow,
  statusText,
  toggleText,
  tooltipText,
  watcherRow,
  watcherText,
  type Translate,
} from './tray-menu-layout';

export const TRAY_ID = 'main-tray';
const FALLBACK_APP_NAME = 'kelo';
/**
 * How long the menu waits for a locale query that has not answered. A system that answers with
 * no language gets its menu in English at once; a locale that turns up later relabels it.
 */
export const LOCALE_WAIT_MS = 3000;

/** The popover as the menu rows open it. */
export interface PopoverControl {
  readonly windowOpenedAt: ReadonlyReactive<Date | null>;
  showWindow(route?: string): Promise<void>;
}

export interface TrayMenuDependencies {
  readonly locale: { readonly translator: Translator; waitForAnswer(): Promise<string> };
  readonly settings: SettingsStore;
  readonly autostart: AutostartService;
  readonly caffeinate: CaffeinateService;
  readonly appWatcher: AppWatcherService;
  readonly popover: PopoverControl;
  /** A failed start that no desktop notification could tell of; the tooltip tells it. */
  readonly startFailure: { readonly unshown: ReadonlyReactive<FailureReason | null> };
  /** Whether the computer has a battery; the low-battery row shows only then. */
  readonly battery: { readonly available: ReadonlyReactive<boolean> };
}

/**
 * The tray icon's menu: built once the system language is known, then kept in line with the
 * awake state, the watched applications and the settings. Its rows are the user's commands.
 * The icon's tooltip names the state, in the current language.
 */
export class TrayMenuService {
  private readonly built = reactive(false);
  /** False until the menu is built and attached to the tray icon. */
  readonly initialized: ReadonlyReactive<boolean> = this.built;
  readonly windowOpenedAt: ReadonlyReactive<Date | null>;
  /** Settles once start-up has ended, with or without a menu. */
  readonly ready: Promise<void>;
  private menu: Menu | undefined;
  private tray: TrayIcon | null = null;
  // The two rows that come and go are each changed by one update at a time, or overlapping
  // look-ups would both find no row and both insert one.
  private readonly rowQueues = {
    remaining: new SerialQueue(),
    watcher: new SerialQueue(),
    battery: new SerialQueue(),
  };
  /** The time-left row and its text as last set; only the remaining queue changes that row. */
  private remainingShown: { row: MenuRow; text: string } | null = null;
  /** The tooltip as last set, so that an unchanged text costs no host call. */
  private tooltipShown: string | null = null;
  private readonly teardown: Array<() => void> = [];
  private localeTimer: ReturnType<typeof setTimeout> | undefined;
  private disposed = false;

  constructor(private readonly deps: TrayMenuDependencies) {
    this.windowOpenedAt = deps.popover.windowOpenedAt;
    this.ready = this.init().catch((error: unknown) =>
      console.error('Failed to build the tray menu:', error),
    );
  }

  showWindow(route: string = ROUTE.custom): Promise<void> {
    return this.deps.popover.showWindow(route);
  }

  dispose(): void {
    this.disposed = true;
    clearTimeout(this.localeTimer);
    for (const end of this.teardown.splice(0).reverse()) end();
  }

  private get t(): Translate {
    const { translator } = this.deps.locale;
    return (key, params) => translator.translate(key, params);
  }

  private async init(): Promise<void> {
    await this.localeOrTimeout();
    if (this.disposed) return;
    const { translator } = this.deps.locale;
    const builtIn = translator.current.peek();
    await this.initMenu();
    if (this.disposed) return;

    this.teardown.push(
      this.deps.caffeinate.remaining$.subscribe(
        (seconds) => void this.updateRemainingMenu(seconds),
      ),
      translator.onChange(() => void this.updateTranslations()),
      onMenuAction((action) => this.onAction(action)),
      // Another start of Kelo handed over to this one: show who is already running.
      listen('activate', () => void this.showWindow(ROUTE.about)),
    );
    // The language may have switched while the rows were being made.
    if (translator.current.peek() !== builtIn) void this.updateTranslations();
    this.built.value = true;
    this.teardown.push(
      reaction(() => this.react()),
      reaction(() => this.reactTooltip()),
    );
  }

  private localeOrTimeout(): Promise<unknown> {
    return Promise.race([
      this.deps.locale.waitForAnswer(),
      new Promise<void>((resolve) => {
        this.localeTimer = setTimeout(resolve, LOCALE_WAIT_MS);
      }),
    ]).finally(() => clearTimeout(this.localeTimer));
  }

  private async initMenu(): Promise<void> {
    const name = await appName();
    if (this.disposed) return;
    const menu = await Menu.create(
      initialMenu(
        this.t,
        name,
        this.deps.settings.value.peek(),
        this.deps.battery.available.peek(),
      ),
    );
    this.menu = menu;
    this.tray = await TrayIcon.getById(TRAY_ID);
    if (!this.tray) {
      console.error(`No tray icon ${TRAY_ID}; the menu cannot be shown`);
      return;
    }
    await this.tray.setMenu(menu);
    await this.tray.setShowMenuOnLeftClick(true);
    await this.setTrayImage(false);
  }

  // Reads what the five updates depend on; several changes before it runs give one run.
  private react(): void {
    if (!this.built.value) return;
    const running = this.deps.caffeinate.running.value;
    const watching = this.deps.appWatcher.isWatching.value;
    const count = this.deps.appWatcher.count.value;
    const autostart = this.deps.autostart.enabled.value;
    const settings = this.deps.settings.value.value;
    const hasBattery = this.deps.battery.available.value;
    untracked(() => {
      void this.updateStatusMenu(running, watching);
      void this.updateAutostartMenu(autostart);
      void this.updateSettingsMenu(settings);
      void this.updateWatcherMenu(count);
      void this.updateBatteryMenu(hasBattery, settings.stopOnLowBattery);
    });
  }

  // Follows the state, a failure the desktop did not show, and the language.
  private reactTooltip(): void {
    const running = this.deps.caffeinate.running.value;
    const failure = this.deps.startFailure.unshown.value;
    void this.deps.locale.translator.current.value;
    untracked(() => void this.updateTooltip(tooltipText(this.t, running, failure)));
  }

  private async updateTooltip(text: string): Promise<void> {
    const tray = this.tray;
    if (!tray || this.disposed || text === this.tooltipShown) return;
    this.tooltipShown = text;
    try {
      await tray.setTitle(text);
    } catch (error) {
      this.tooltipShown = null;
      console.error(`Failed to set the tray tooltip: ${failureText(error)}`);
    }
  }

  private async updateStatusMenu(running: boolean, watching: boolean): Promise<void> {
    await this.guarded(async () => {
      const status = await this.row(ROW.status);
      if (status) {
        await status.setText(statusText(this.t, running));
        await status.setIcon(statusImage(running));
      }
      await (await this.row(ROW.toggle))?.setText(toggleText(this.t, running, watching));
    });
    await this.setTrayImage(running);
  }

  private updateAutostartMenu(enabled: boolean): Promise<void> {
    return this.guarded(async () => {
      await (await this.row(ROW.launchAtLogin))?.setChecked(enabled);
    });
  }

  private updateSettingsMenu(settings: Settings): Promise<void> {
    return this.guarded(async () => {
      await (await this.row(ROW.keepDisplayOn))?.setChecked(settings.keepDisplayOn);
      await (await this.row(ROW.notifyWhenRunEnds))?.setChecked(settings.notifyWhenRunEnds);
    });
  }

  // The row exists exactly while a battery does; it is added last in the preferences.
  private updateBatteryMenu(hasBattery: boolean, checked: boolean): Promise<void> {
    return this.guarded(() =>
      this.rowQueues.battery.run(async () => {
        const preferences = await this.row(ROW.preferences);
        if (!preferences) return;
        const existing = await this.row(ROW.stopOnLowBattery);
        if (existing) {
          if (hasBattery) await existing.setChecked(checked);
          else await preferences.remove(existing);
        } else if (hasBattery) {
          await preferences.insert(stopOnLowBatteryRow(this.t, checked), BATTERY_ROW_POSITION);
        }
      }),
    );
  }

  private updateWatcherMenu(count: number): Promise<void> {
    return this.guarded(async () => {
      await (await this.row(ROW.timeout))?.setEnabled(count === 0);
      await this.rowQueues.watcher.run(async () => {
        const menu = this.menu;
        if (!menu) return;
        const existing = await menu.get(ROW.watcher);
        if (existing) {
          if (count > 0) await existing.setText(watcherText(this.t, count));
          else await menu.remove(existing);
        } else if (count > 0) {
          await menu.insert(watcherRow(this.t, count), DYNAMIC_ROW_POSITION);
        }
      });
    });
  }

  private updateRemainingMenu(seconds: number | null): Promise<void> {
    const value = seconds !== null && seconds >= 0 ? seconds : null;
    return this.guarded(() =>
      this.rowQueues.remaining.run(async () => {
        const menu = this.menu;
        if (!menu) return;
        const text = value === null ? null : remainingText(this.t, value);
        // The countdown ticks twice a second but its text changes once: a repeat costs no host call.
        const shown = this.remainingShown;
        if (shown && shown.text === text) return;
        this.remainingShown = null;
        const existing = shown?.row ?? (await menu.get(ROW.remaining));
        if (existing) {
          if (text === null) {
            await menu.remove(existing);
            return;
          }
          await existing.setText(text);
          this.remainingShown = { row: existing, text };
        } else if (value !== null && text !== null) {
          const row = await menu.insert(remainingRow(this.t, value), DYNAMIC_ROW_POSITION);
          this.remainingShown = { row, text };
        }
      }),
    );
  }

  private async updateTranslations(): Promise<void> {
    const t = this.t;
    const running = this.deps.caffeinate.running.peek();
    const watching = this.deps.appWatcher.isWatching.peek();
    await this.guarded(async () => {
      await (await this.row(ROW.status))?.setText(statusText(t, running));
      await (await this.row(ROW.toggle))?.setText(toggleText(t, running, watching));
      const timeout = await this.row(ROW.timeout);
      if (timeout) {
        await timeout.setText(t('menu.keepAwakeFor.title'));
        const rows = await timeout.items();
        for (const [position, row] of DURATION_ROWS.entries()) {
          await rows[position]?.setText(durationText(t, row));
        }
      }
      await (await this.row(ROW.whileUsingApps))?.setText(t('menu.whileUsingApps'));
      await (await this.row(ROW.preferences))?.setText(t('menu.preferences.title'));
      await (await this.row(ROW.launchAtLogin))?.setText(t('menu.preferences.launchAtLogin'));
      await (await this.row(ROW.keepDisplayOn))?.setText(t('menu.preferences.preventDisplaySleep'));
      await (
        await this.row(ROW.notifyWhenRunEnds)
      )?.setText(t('menu.preferences.notifyWhenRunEnds'));
      await this.rowQueues.battery.run(async () => {
        await (
          await this.row(ROW.stopOnLowBattery)
        )?.setText(t('menu.preferences.stopOnLowBattery'));
      });
      await (await this.row(ROW.quit))?.setText(t('menu.quit'));
      const name = await appName();
      await (await this.row(ROW.about))?.setText(aboutText(t, name));
    });
    await this.updateWatcherMenu(this.deps.appWatcher.count.peek());
    await this.updateRemainingMenu(await this.deps.caffeinate.getRemaining());
  }

  private onAction(action: MenuAction): void {
    const failed = (what: string) => (error: unknown) =>
      console.error(`Failed to ${what}: ${failureText(error)}`);
    switch (action.id) {
      case ROW.toggle:
        this.toggle().catch(failed('toggle caffeinate'));
        return;
      case ROW.whileUsingApps:
        this.showWindow(ROUTE.appList).catch(failed('open the app list'));
        return;
      case ROW.about:
        this.showWindow(ROUTE.about).catch(failed('open the about page'));
        return;
      case ROW.launchAtLogin:
        this.deps.autostart.toggle();
        return;
      case ROW.keepDisplayOn:
        this.onChangeCaffeinateSettings().catch(failed('apply the display setting'));
        return;
      case ROW.notifyWhenRunEnds:
      case ROW.stopOnLowBattery:
        this.toggleSetting(action.id);
        return;
      case ROW.quit:
        this.shutdown().catch(failed('quit'));
        return;
    }
    if (action.id === null && action.parentId === ROW.timeout && action.position !== null) {
      const row = DURATION_ROWS[action.position];
      if (row?.route !== undefined) {
        this.showWindow(row.route).catch(failed('open the custom time page'));
      } else if (row?.timeout !== undefined) {
        this.deps.caffeinate.start({ timeout: row.timeout }).catch(failed('start caffeinate'));
      }
    }
  }

  private async toggle(): Promise<void> {
    if (this.deps.appWatcher.isWatching.peek()) {
      // The watcher ends an active run once its list is empty.
      this.deps.appWatcher.unmonitor();
      return;
    }
    if (this.deps.caffeinate.running.peek()) await this.deps.caffeinate.stop();
    else await this.deps.caffeinate.start();
  }

  private toggleSetting(key: 'notify-when-run-ends' | 'stop-on-low-battery'): void {
    const settings = this.deps.settings.value.peek();
    if (key === ROW.notifyWhenRunEnds)
      this.deps.settings.update({ notifyWhenRunEnds: !settings.notifyWhenRunEnds });
    else this.deps.settings.update({ stopOnLowBattery: !settings.stopOnLowBattery });
  }

  private async onChangeCaffeinateSettings(): Promise<void> {
    const { keepDisplayOn } = this.deps.settings.value.peek();
    this.deps.settings.update({ keepDisplayOn: !keepDisplayOn });
    await this.deps.caffeinate.restart();
  }

  /**
   * Quit: ends an active run first. A failed stop does not keep Kelo running: what the process
   * still holds goes with it (logind and the screen saver drop a departed caller's inhibitions).
   */
  async shutdown(): Promise<void> {
    if (this.deps.caffeinate.running.peek()) {
      try {
        await this.deps.caffeinate.stop();
      } catch (error) {
        console.error(`Failed to stop caffeinate before quitting: ${failureText(error)}`);
      }
    }
    await app.exit(0);
  }

  private async row(id: string): Promise<MenuRow | null> {
    return this.menu ? this.menu.get(id) : null;
  }

  private async setTrayImage(running: boolean): Promise<void> {
    const tray = this.tray;
    if (!tray || this.disposed) return;
    try {
      await tray.setIcon(await app.resolveResource(trayImage(running)));
    } catch (error) {
      console.error('Failed to set the tray image:', error);
    }
  }

  private async guarded(update: () => Promise<void>): Promise<void> {
    if (this.disposed) return;
    try {
      await update();
    } catch (error) {
      console.error('Failed to update the tray menu:', error);
    }
  }
}

async function appName(): Promise<string> {
  try {
    return await app.name();
  } catch {
    return FALLBACK_APP_NAME;
  }
}
