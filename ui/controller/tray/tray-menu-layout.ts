import type { MenuRowSpec, StatusImage } from '../../host/menu';
import { formatShortDate, formatShortTime } from '../../i18n/date-format';
import type { Params } from '../../i18n/placeholders';
import type { FailureReason } from '../caffeinate/awake-failure';
import type { Settings } from '../../shared/settings';
import type { AutomaticFacts, AutomaticReason } from '../../host/automatic';
import { humanize } from '../../i18n/humanize';
import { boundKeysText } from '../../i18n/shortcut-keys';
import type { ShortcutStatus } from '../../shared/shortcut-status';

/** Looks a key up in the current language. */
export type Translate = (key: string, params?: Params) => string;

/** Row identifiers of the tray menu. */
export const ROW = {
  status: 'status',
  toggle: 'toggle',
  timeout: 'timeout',
  whileUsingApps: 'whileUsingApps',
  preferences: 'preferences',
  launchAtLogin: 'launch-at-login',
  keepDisplayOn: 'keep-display-on',
  notifyWhenRunEnds: 'notify-when-run-ends',
  stopOnLowBattery: 'stop-on-low-battery',
  about: 'about',
  quit: 'quit',
  remaining: 'remaining',
  watcher: 'watcher',
  commands: 'commands',
  automatic: 'automatic',
  whileMediaPlays: 'while-media-plays',
  whileFullScreen: 'while-full-screen',
  onlyOnMainsPower: 'only-on-mains-power',
  mediaPlaying: 'media-playing',
  automaticHeld: 'automatic-held',
  holders: 'holders',
  shortcut: 'shortcut',
} as const;

/** Where the two rows that come and go are inserted: right under the status row. */
export const DYNAMIC_ROW_POSITION = 1;

/**
 * Where the battery row goes in the preferences submenu when a battery turns up: after the
 * check rows, so that the shortcut row stays last.
 */
export const BATTERY_ROW_POSITION = 3;

/** The popover routes that menu rows open. */
export const ROUTE = {
  custom: '/',
  appList: '/app-list',
  about: '/about',
  shortcut: '/shortcut',
} as const;

/** A row of the duration submenu; its rows have no ids and are addressed by position. */
export interface DurationRow {
  readonly key: string;
  readonly value?: number;
  /** Whole seconds for `start`; 0 means no limit. Absent for the row that opens a page. */
  readonly timeout?: number;
  readonly route?: string;
}

const minutes = (value: number): DurationRow => ({
  key: 'menu.keepAwakeFor.minutes',
  value,
  timeout: value * 60,
});
const hours = (value: number): DurationRow => ({
  key: 'menu.keepAwakeFor.hours',
  value,
  timeout: value * 3600,
});

export const DURATION_ROWS: readonly DurationRow[] = [
  { key: 'menu.keepAwakeFor.indefinitely', timeout: 0 },
  minutes(10),
  minutes(30),
  { key: 'menu.keepAwakeFor.hour', timeout: 3600 },
  hours(2),
  hours(4),
  hours(8),
  hours(12),
  hours(24),
  { key: 'menu.keepAwakeFor.custom', route: ROUTE.custom },
];

export function durationText(t: Translate, row: DurationRow): string {
  return row.value === undefined ? t(row.key) : t(row.key, { value: row.value });
}

export function statusText(t: Translate, running: boolean): string {
  return t(running ? 'menu.running' : 'menu.notRunning');
}

/** A timed run as the tooltip tells it: the time left and the moment it ends. */
export interface TimedRun {
  readonly secondsLeft: number;
  readonly endsAt: Date;
}

/**
 * When a run ends, in the language `tag`: the time alone on the day it is asked, with the date
 * on any other day.
 */
export function endText(t: Translate, endsAt: Date, now: Date, tag: string): string {
  const time = formatShortTime(endsAt, tag);
  return endsAt.toDateString() === now.toDateString()
    ? t('menu.endsAt', { time })
    : t('menu.endsOn', { date: formatShortDate(endsAt, tag), time });
}

/**
 * The tray icon's tooltip: the state as the status row names it, then a timed run's time left and
 * end, and below them a failed start that no desktop notification could tell of.
 */
export function tooltipText(
  t: Translate,
  running: boolean,
  unshownFailure: FailureReason | null,
  timed: { readonly run: TimedRun; readonly now: Date; readonly tag: string } | null = null,
  automaticHeld: string | null = null,
  shortcut: ShortcutStatus | null = null,
): string {
  const lines = [statusText(t, running)];
  if (running && timed)
    lines.push(
      remainingText(t, timed.run.secondsLeft),
      endText(t, timed.run.endsAt, timed.now, timed.tag),
    );
  if (automaticHeld) lines.push(automaticHeld);
  if (unshownFailure)
    lines.push(t('notice.startFailed'), t(unshownFailure.key, unshownFailure.params));
  if (shortcut?.state === 'unavailable') lines.push(shortcutProblemText(t, shortcut));
  return lines.join('\n');
}

export function statusImage(running: boolean): StatusImage {
  return running ? 'NSImageNameStatusAvailable' : 'NSImageNameStatusNone';
}

export function toggleText(t: Translate, running: boolean, watching: boolean): string {
  if (watching) return t('menu.stopMonitoring');
  return t(running ? 'menu.stop' : 'menu.start');
}

export function aboutText(t: Translate, name: string): string {
  return t('menu.about', { name });
}

export function remainingText(t: Translate, seconds: number): string {
  return t('menu.remaining', { value: humanize(seconds) });
}

/** The preferences row that opens the shortcut page, with the keys and whether they work. */
export function shortcutRowText(t: Translate, status: ShortcutStatus): string {
  if (status.sequence === '') return t('menu.preferences.shortcut');
  const keys = boundKeysText(t, status);
  return t(
    status.state === 'unavailable'
      ? 'menu.preferences.shortcutUnavailable'
      : 'menu.preferences.shortcutKeys',
    { keys },
  );
}

/** Why the shortcut does not work, as one line. */
export function shortcutProblemText(t: Translate, status: ShortcutStatus): string {
  return t(`shortcut.problem.${status.reason || 'refused'}`, {
    keys: boundKeysText(t, status),
  });
}

/** The duration submenu's first row while apps are watched: why its rows are greyed. */
export function durationHintRow(text: string): MenuRowSpec {
  return { text, enabled: false };
}

export function remainingRow(text: string): MenuRowSpec {
  return { id: ROW.remaining, text, enabled: false };
}

/** The preferences row shown while there is a battery. */
export function stopOnLowBatteryRow(text: string, checked: boolean): MenuRowSpec {
  return { kind: 'check', id: ROW.stopOnLowBattery, text, checked };
}

/** "Kept awake by 1 command", "… by 2 commands": the language's plural form for the count. */
export function commandsText(t: Translate, count: number): string {
  return t('menu.commands', { value: count });
}

/** The row shown while commands keep the computer awake, their names in its submenu. */
export function commandsRow(text: string, names: readonly string[]): MenuRowSpec {
  return {
    kind: 'submenu',
    id: ROW.commands,
    text,
    items: names.map((name) => ({ text: name, enabled: false })),
  };
}

/** What the row under the status says while automatic holds keep the computer awake, or null. */
export function automaticHeldText(t: Translate, held: readonly AutomaticReason[]): string | null {
  const media = held.includes('media');
  const fullScreen = held.includes('fullScreen');
  if (media && fullScreen) return t('menu.automatic.heldBoth');
  if (media) return t('menu.automatic.heldMedia');
  if (fullScreen) return t('menu.automatic.heldFullScreen');
  return null;
}

export function automaticHeldRow(text: string): MenuRowSpec {
  return { id: ROW.automaticHeld, text, enabled: false };
}

/** The players named in the "Automatically" submenu while media plays, or null. */
export function playingText(t: Translate, media: AutomaticFacts['media']): string | null {
  if (!media.playing || media.players.length === 0) return null;
  return media.more > 0
    ? t('menu.automatic.playingMore', { value: media.players, count: media.more })
    : t('menu.automatic.playing', { value: media.players });
}

export function playingRow(text: string): MenuRowSpec {
  return { id: ROW.mediaPlaying, text, enabled: false };
}

/** The "Automatically" submenu's check rows; the full-screen one only where it can be known. */
export function automaticRows(
  t: Translate,
  settings: Settings,
  fullScreenKnown: boolean,
): MenuRowSpec[] {
  return [
    {
      kind: 'check',
      id: ROW.whileMediaPlays,
      text: t('menu.automatic.whileMediaPlays'),
      checked: settings.whileMediaPlays,
    },
    ...(fullScreenKnown
      ? [
          {
            kind: 'check' as const,
            id: ROW.whileFullScreen,
            text: t('menu.automatic.whileFullScreen'),
            checked: settings.whileFullScreen,
          },
        ]
      : []),
    {
      kind: 'check',
      id: ROW.onlyOnMainsPower,
      text: t('menu.automatic.onlyOnMainsPower'),
      checked: settings.onlyOnMainsPower,
    },
  ];
}

/** "Monitoring 1 App", "Monitoring 3 Apps": the language's plural form for the count. */
export function watcherText(t: Translate, count: number): string {
  return t('menu.monitoring', { value: count });
}

export function watcherRow(text: string): MenuRowSpec {
  return { id: ROW.watcher, text, enabled: false };
}

/**
 * The menu as it is created: nothing running, nothing watched, no dynamic rows; the battery row
 * only where a battery is known already.
 */
export function initialMenu(
  t: Translate,
  appName: string,
  settings: Settings,
  hasBattery = false,
  fullScreenKnown = false,
  shortcut: ShortcutStatus | null = null,
): MenuRowSpec[] {
  return [
    {
      kind: 'icon',
      id: ROW.status,
      text: statusText(t, false),
      icon: statusImage(false),
      enabled: false,
    },
    { kind: 'separator' },
    { id: ROW.toggle, text: toggleText(t, false, false) },
    {
      kind: 'submenu',
      id: ROW.timeout,
      text: t('menu.keepAwakeFor.title'),
      items: DURATION_ROWS.map((row) => ({ text: durationText(t, row) })),
    },
    { id: ROW.whileUsingApps, text: t('menu.whileUsingApps') },
    {
      kind: 'submenu',
      id: ROW.automatic,
      text: t('menu.automatic.title'),
      items: automaticRows(t, settings, fullScreenKnown),
    },
    { kind: 'separator' },
    {
      kind: 'submenu',
      id: ROW.preferences,
      text: t('menu.preferences.title'),
      items: [
        {
          kind: 'check',
          id: ROW.launchAtLogin,
          text: t('menu.preferences.launchAtLogin'),
          checked: settings.launchAtLogin ?? false,
        },
        {
          kind: 'check',
          id: ROW.keepDisplayOn,
          text: t('menu.preferences.preventDisplaySleep'),
          checked: settings.keepDisplayOn,
        },
        {
          kind: 'check',
          id: ROW.notifyWhenRunEnds,
          text: t('menu.preferences.notifyWhenRunEnds'),
          checked: settings.notifyWhenRunEnds,
        },
        ...(hasBattery
          ? [stopOnLowBatteryRow(t('menu.preferences.stopOnLowBattery'), settings.stopOnLowBattery)]
          : []),
        {
          id: ROW.shortcut,
          text: shortcutRowText(
            t,
            shortcut ?? { sequence: settings.toggleShortcut, state: 'pending', reason: '' },
          ),
        },
      ],
    },
    { kind: 'separator' },
    {
      kind: 'submenu',
      id: ROW.holders,
      text: t('menu.holders.title'),
      items: [{ text: t('menu.holders.checking'), enabled: false }],
    },
    { kind: 'separator' },
    { id: ROW.about, text: aboutText(t, appName) },
    { id: ROW.quit, text: t('menu.quit'), accelerator: 'CmdOrCtrl+Q' },
  ];
}
