import { app } from '../../host/app';
import type { AutomaticFacts, AutomaticReason } from '../../host/automatic';
import { Menu, onMenuAction, type MenuAction } from '../../host/menu';
import { TrayIcon, onActivate } from '../../host/tray';
import type { Translator } from '../../i18n/translator';
import type { AppWatcherService } from '../app-watcher/app-watcher-service';
import { failureText, type FailureReason } from '../caffeinate/awake-failure';
import type { CaffeinateService } from '../caffeinate/caffeinate-service';
import { parseRfc2822 } from '../../shared/rfc2822';
import { derived, reaction, reactive, untracked, type ReadonlyReactive } from '../reactive';
import type { AutostartService } from '../settings/autostart-service';
import type { SettingsStore } from '../settings/settings-store';
import { DynamicRow } from './dynamic-row';
import { holdMenuRows, type HeldMenuRows } from './held-menu-rows';
import { holderTexts, showRows } from './holder-rows';
import type { HolderReport } from '../../host/holders';
import { SerialQueue } from '../../shared/serial-queue';
import type { ShortcutStatus } from '../../shared/shortcut-status';
import { toggleRun } from './toggle-run';
import { trayImage } from './tray-images';
import {
  BATTERY_ROW_POSITION,
  DURATION_ROWS,
  DYNAMIC_ROW_POSITION,
  ROUTE,
  ROW,
  aboutText,
  automaticHeldRow,
  automaticHeldText,
  durationHintRow,
  durationText,
  initialMenu,
  commandsRow,
  shortcutRowText,
  commandsText,
  playingRow,
  playingText,
  remainingRow,
  remainingText,
  statusImage,
  statusText,
  stopOnLowBatteryRow,
  toggleText,
  tooltipText,
  watcherRow,
  watcherText,
  type TimedRun,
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
  readonly commandHolds: { readonly names: ReadonlyReactive<readonly string[]> };
  /** What the automatic rules watch and hold; the menu waits (briefly) for the first facts. */
  readonly automatic: {
    readonly facts: ReadonlyReactive<AutomaticFacts>;
    readonly held: ReadonlyReactive<readonly AutomaticReason[]>;
    readonly ready: Promise<void>;
  };
  /** What keeps the computer awake, as last read; null before the first answer. */
  readonly holders: { readonly report: ReadonlyReactive<HolderReport | null> };
  /** The global shortcut; its row shows the keys, the tooltip says when they cannot work. */
  readonly shortcut: { readonly status: ReadonlyReactive<ShortcutStatus> };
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
  /** Settles once start-up has ended, with or without a menu. */
  readonly ready: Promise<void>;
  private tray: TrayIcon | null = null;
  // Menu updates go out one at a time, in the order they were asked for: a row's later value
  // always lands last, and the two rows that come and go keep their order.
  private readonly updates = new SerialQueue();
  /**
   * The time left as the countdown last told it (null without a timed run), a new record on every
   * tick: a text the host refused is sent again on the next tick, an unchanged one costs nothing.
   */
  private readonly remaining = reactive<{ seconds: number | null }>({ seconds: null });
  /** The tray image path as last set, and the paths already resolved per image. */
  private imageShown: string | null = null;
  private readonly imagePaths = new Map<string, string>();
  /** The tooltip as last set, so that an unchanged text costs no host call. */
  private tooltipShown: string | null = null;
  private readonly teardown: Array<() => void> = [];
  private localeTimer: ReturnType<typeof setTimeout> | undefined;
  private disposed = false;

  constructor(private readonly deps: TrayMenuDependencies) {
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
    const made = await this.initMenu();
    if (this.disposed || !made) return;

    this.teardown.push(
      this.deps.caffeinate.remaining$.subscribe((seconds) => {
        this.remaining.value = { seconds: seconds !== null && seconds >= 0 ? seconds : null };
      }),
      onMenuAction((action) => this.onAction(action)),
      // Another start of Kelo handed over to this one: show who is already running.
      onActivate(() => {
        this.showWindow(ROUTE.about).catch((error: unknown) =>
          console.error(`Failed to open the about page: ${failureText(error)}`),
        );
      }),
    );
    this.built.value = true;
    this.followState(made.menu, made.rows, made.appName);
    this.teardown.push(
      reaction(() => this.reactTooltip()),
      reaction(() => {
        const awake =
          this.deps.caffeinate.running.value || this.deps.automatic.held.value.length > 0;
        untracked(() => void this.setTrayImage(awake));
      }),
    );
  }

  private localeOrTimeout(): Promise<unknown> {
    return Promise.race([
      // The facts say whether the full-screen row belongs in the menu.
      Promise.all([this.deps.locale.waitForAnswer(), this.deps.automatic.ready]),
      new Promise<void>((resolve) => {
        this.localeTimer = setTimeout(resolve, LOCALE_WAIT_MS);
      }),
    ]).finally(() => clearTimeout(this.localeTimer));
  }

  private async initMenu(): Promise<{ menu: Menu; rows: HeldMenuRows; appName: string } | null> {
    const name = await appName();
    if (this.disposed) return null;
    const menu = await Menu.create(
      initialMenu(
        this.t,
        name,
        this.deps.settings.value.peek(),
        this.deps.battery.available.peek(),
        this.deps.automatic.facts.peek().fullScreen.known,
        this.deps.shortcut.status.peek(),
      ),
    );
    const rows = await holdMenuRows(menu);
    // The shell does not report icons; this is the one the menu is made with.
    rows.byId.get(ROW.status)?.assume({ icon: statusImage(false) });
    this.tray = await TrayIcon.getById(TRAY_ID);
    if (!this.tray) {
      console.error(`No tray icon ${TRAY_ID}; the menu cannot be shown`);
    } else {
      await this.tray.setMenu(menu);
      await this.tray.setShowMenuOnLeftClick(true);
    }
    return { menu, rows, appName: name };
  }

  /**
   * One reaction per row (or pair of rows) that changes, each reading only what it shows: a
   * change sends only the rows it affects. Texts follow the language through `t`, which reads it.
   */
  private followState(menu: Menu, rows: HeldMenuRows, name: string): void {
    const {
      caffeinate,
      appWatcher,
      autostart,
      settings,
      battery,
      commandHolds,
      automatic,
      holders,
      shortcut,
    } = this.deps;
    const row = (id: string) => rows.byId.get(id);
    const t = this.t;
    const watcherRowShown = new DynamicRow(menu, watcherRow, DYNAMIC_ROW_POSITION);
    const remainingRowShown = new DynamicRow(menu, remainingRow, DYNAMIC_ROW_POSITION);
    let commandNames: readonly string[] = [];
    const commandsRowShown = new DynamicRow(
      menu,
      (text) => commandsRow(text, commandNames),
      DYNAMIC_ROW_POSITION,
    );
    const keepDisplayOn = derived(() => settings.value.value.keepDisplayOn);
    const notifyWhenRunEnds = derived(() => settings.value.value.notifyWhenRunEnds);
    const stopOnLowBattery = derived(() => settings.value.value.stopOnLowBattery);
    const preferences = row(ROW.preferences);
    // Made with the menu when a battery was known then; added last in the preferences otherwise.
    const batteryRowShown = preferences
      ? new DynamicRow(
          preferences.row,
          stopOnLowBatteryRow,
          BATTERY_ROW_POSITION,
          row(ROW.stopOnLowBattery) ?? null,
        )
      : null;
    const automaticRow = row(ROW.automatic);
    // The players' row goes last in the "Automatically" submenu, under its check rows.
    const playingRowShown = automaticRow
      ? new DynamicRow(automaticRow.row, playingRow, rows.inSubmenu.get(ROW.automatic)?.length ?? 0)
      : null;
    const automaticHeldShown = new DynamicRow(menu, automaticHeldRow, DYNAMIC_ROW_POSITION);
    for (const [id, key] of [
      [ROW.whileMediaPlays, 'whileMediaPlays'],
      [ROW.whileFullScreen, 'whileFullScreen'],
      [ROW.onlyOnMainsPower, 'onlyOnMainsPower'],
    ] as const) {
      const checked = derived(() => settings.value.value[key]);
      this.follow(
        () => checked.value,
        (value) => row(id)?.setChecked(value),
      );
    }
    this.follow(
      () =>
        settings.value.value.whileMediaPlays ? playingText(t, automatic.facts.value.media) : null,
      (text) => playingRowShown?.show(text),
    );
    const durationsEnabled = derived(() => appWatcher.count.value === 0);
    const timeoutRow = row(ROW.timeout);
    // While apps are watched the submenu still opens, so that its first row can say why the
    // durations are greyed.
    const durationHint = timeoutRow ? new DynamicRow(timeoutRow.row, durationHintRow, 0) : null;

    this.follow(
      () => ({
        text: statusText(t, caffeinate.running.value),
        icon: statusImage(caffeinate.running.value),
      }),
      async ({ text, icon }) => {
        await row(ROW.status)?.setText(text);
        await row(ROW.status)?.setIcon(icon);
      },
    );
    this.follow(
      () => toggleText(t, caffeinate.running.value, appWatcher.isWatching.value),
      (text) => row(ROW.toggle)?.setText(text),
    );
    this.follow(
      () => autostart.enabled.value,
      (enabled) => row(ROW.launchAtLogin)?.setChecked(enabled),
    );
    this.follow(
      () => keepDisplayOn.value,
      (checked) => row(ROW.keepDisplayOn)?.setChecked(checked),
    );
    this.follow(
      () => notifyWhenRunEnds.value,
      (checked) => row(ROW.notifyWhenRunEnds)?.setChecked(checked),
    );
    // The battery row exists exactly while a battery does; its mark is kept while it is away.
    this.follow(
      () => stopOnLowBattery.value,
      (checked) => batteryRowShown?.setChecked(checked),
    );
    this.follow(
      () => (battery.available.value ? t('menu.preferences.stopOnLowBattery') : null),
      (text) => batteryRowShown?.show(text),
    );
    this.follow(
      () => shortcutRowText(t, shortcut.status.value),
      (text) => row(ROW.shortcut)?.setText(text),
    );
    this.follow(
      () => durationsEnabled.value,
      async (enabled) => {
        for (const duration of rows.inSubmenu.get(ROW.timeout) ?? [])
          await duration.setEnabled(enabled);
      },
    );
    this.follow(
      () => (durationsEnabled.value ? null : t('menu.keepAwakeFor.whileMonitoring')),
      (text) => durationHint?.show(text),
    );
    // Both rows go in under the status row: the later insert ends up on top.
    this.follow(
      () => {
        const { seconds } = this.remaining.value;
        return seconds === null ? null : remainingText(t, seconds);
      },
      (text) => remainingRowShown.show(text),
    );
    this.follow(
      () => (appWatcher.count.value > 0 ? watcherText(t, appWatcher.count.value) : null),
      (text) => watcherRowShown.show(text),
    );
    this.follow(
      () => automaticHeldText(t, automatic.held.value),
      (text) => automaticHeldShown.show(text),
    );
    // The commands' row goes under the others; its submenu's rows are made with it, so a
    // changed list makes the row anew.
    this.follow(
      () => {
        const names = commandHolds.names.value;
        return names.length > 0 ? { text: commandsText(t, names.length), names } : null;
      },
      async (shown) => {
        await commandsRowShown.show(null);
        if (!shown) return;
        commandNames = shown.names;
        await commandsRowShown.show(shown.text);
      },
    );
    // The holders' rows follow each new list; the submenu row itself stays.
    const holdersRow = row(ROW.holders);
    const holderRows = [...(rows.inSubmenu.get(ROW.holders) ?? [])];
    this.follow(
      () => holderTexts(t, holders.report.value, keepDisplayOn.value),
      (texts) => (holdersRow ? showRows(holdersRow.row, holderRows, texts) : undefined),
    );
    // The rows whose texts change with the language alone.
    this.follow(
      () => ({
        fixed: [
          [ROW.timeout, t('menu.keepAwakeFor.title')],
          [ROW.whileUsingApps, t('menu.whileUsingApps')],
          [ROW.preferences, t('menu.preferences.title')],
          [ROW.launchAtLogin, t('menu.preferences.launchAtLogin')],
          [ROW.keepDisplayOn, t('menu.preferences.preventDisplaySleep')],
          [ROW.notifyWhenRunEnds, t('menu.preferences.notifyWhenRunEnds')],
          [ROW.holders, t('menu.holders.title')],
          [ROW.about, aboutText(t, name)],
          [ROW.quit, t('menu.quit')],
          [ROW.automatic, t('menu.automatic.title')],
          [ROW.whileMediaPlays, t('menu.automatic.whileMediaPlays')],
          [ROW.whileFullScreen, t('menu.automatic.whileFullScreen')],
          [ROW.onlyOnMainsPower, t('menu.automatic.onlyOnMainsPower')],
        ] as const,
        durations: DURATION_ROWS.map((duration) => durationText(t, duration)),
      }),
      async ({ fixed, durations }) => {
        for (const [id, text] of fixed) await row(id)?.setText(text);
        const durationRows = rows.inSubmenu.get(ROW.timeout) ?? [];
        for (const [position, text] of durations.entries())
          await durationRows[position]?.setText(text);
      },
    );
  }

  /**
   * Runs `read` now and whenever what it read changes, and queues `send` with its result. The
   * held rows leave out values they already show.
   */
  private follow<T>(read: () => T, send: (value: T) => Promise<unknown> | undefined): void {
    this.teardown.push(
      reaction(() => {
        const value = read();
        untracked(() => void this.queueUpdate(() => send(value)));
      }),
    );
  }

  private queueUpdate(update: () => Promise<unknown> | undefined): Promise<void> {
    return this.updates.run(async () => {
      if (this.disposed) return;
      try {
        await update();
      } catch (error) {
        console.error('Failed to update the tray menu:', error);
      }
    });
  }

  // Follows the state, a timed run's countdown, a failure the desktop did not show, and the
  // language.
  private reactTooltip(): void {
    const running = this.deps.caffeinate.running.value;
    const failure = this.deps.startFailure.unshown.value;
    const tag = this.deps.locale.translator.current.value;
    const run = this.timedRun();
    const automaticHeld = automaticHeldText(this.t, this.deps.automatic.held.value);
    const shortcut = this.deps.shortcut.status.value;
    untracked(() => {
      const timed = run ? { run, now: new Date(), tag } : null;
      void this.updateTooltip(
        tooltipText(this.t, running, failure, timed, automaticHeld, shortcut),
      );
    });
  }

  /** The timed run going now, its end taken from the host's record rather than the tick. */
  private timedRun(): TimedRun | null {
    const { seconds } = this.remaining.value;
    const { duration, starttime } = this.deps.caffeinate.status.value;
    if (seconds === null || duration === null || starttime === null) return null;
    const start = parseRfc2822(starttime);
    if (Number.isNaN(start)) return null;
    return { secondsLeft: seconds, endsAt: new Date(start + duration * 1000) };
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
      case ROW.shortcut:
        this.showWindow(ROUTE.shortcut).catch(failed('open the shortcut page'));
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
      case ROW.whileMediaPlays:
        this.flip('whileMediaPlays');
        return;
      case ROW.whileFullScreen:
        this.flip('whileFullScreen');
        return;
      case ROW.onlyOnMainsPower:
        this.flip('onlyOnMainsPower');
        return;
      case ROW.quit:
        this.shutdown().catch(failed('quit'));
        return;
    }
    // While apps are watched the durations are greyed and a hint row shifts their positions.
    if (this.deps.appWatcher.count.peek() > 0 && action.parentId === ROW.timeout) return;
    if (action.id === null && action.parentId === ROW.timeout && action.position !== null) {
      const row = DURATION_ROWS[action.position];
      if (row?.route !== undefined) {
        this.showWindow(row.route).catch(failed('open the custom time page'));
      } else if (row?.timeout !== undefined) {
        this.deps.caffeinate.start({ timeout: row.timeout }).catch(failed('start caffeinate'));
      }
    }
  }

  private toggle(): Promise<void> {
    return toggleRun(this.deps);
  }

  private toggleSetting(key: typeof ROW.notifyWhenRunEnds | typeof ROW.stopOnLowBattery): void {
    const settings = this.deps.settings.value.peek();
    if (key === ROW.notifyWhenRunEnds)
      this.deps.settings.update({ notifyWhenRunEnds: !settings.notifyWhenRunEnds });
    else this.deps.settings.update({ stopOnLowBattery: !settings.stopOnLowBattery });
  }

  private flip(key: 'whileMediaPlays' | 'whileFullScreen' | 'onlyOnMainsPower'): void {
    const settings = this.deps.settings.value.peek();
    this.deps.settings.update({ [key]: !settings[key] });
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

  private async setTrayImage(running: boolean): Promise<void> {
    const tray = this.tray;
    if (!tray || this.disposed) return;
    const image = trayImage(running);
    try {
      let path = this.imagePaths.get(image);
      if (path === undefined) {
        path = await app.resolveResource(image);
        this.imagePaths.set(image, path);
      }
      if (path === this.imageShown || this.disposed) return;
      this.imageShown = path;
      await tray.setIcon(path);
    } catch (error) {
      this.imageShown = null;
      console.error('Failed to set the tray image:', error);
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
