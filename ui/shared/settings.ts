import type { JsonValue } from '../host/store';

/** The user's settings; one record, replaced as a whole on every change. */
export interface Settings {
  readonly launchAtLogin: boolean;
  readonly keepDisplayOn: boolean;
  /** Paths of the watched applications, in the order they were chosen. */
  readonly appsToWatch: readonly string[];
  /** Tell the person when a timed run ends by its time, and warn 5 minutes before. */
  readonly notifyWhenRunEnds: boolean;
  /** End runs when the computer runs on a battery at 20% or below. */
  readonly stopOnLowBattery: boolean;
  /** Keep the computer and the display awake while any media player plays. */
  readonly whileMediaPlays: boolean;
  /** Keep them awake while the active window is full screen (X11 only). */
  readonly whileFullScreen: boolean;
  /** The automatic rules (and watched apps) keep nothing awake on battery. */
  readonly onlyOnMainsPower: boolean;
  /** The global shortcut that starts and stops Kelo, in Qt's portable text; "" for none. */
  readonly toggleShortcut: string;
}

export const DEFAULT_SETTINGS: Settings = Object.freeze({
  launchAtLogin: false,
  keepDisplayOn: true,
  appsToWatch: Object.freeze([]),
  notifyWhenRunEnds: true,
  stopOnLowBattery: true,
  whileMediaPlays: false,
  whileFullScreen: false,
  onlyOnMainsPower: false,
  toggleShortcut: '',
});

/** The keys written back, in the order they are written. */
export const SETTINGS_KEYS = [
  'launchAtLogin',
  'keepDisplayOn',
  'appsToWatch',
  'notifyWhenRunEnds',
  'stopOnLowBattery',
  'whileMediaPlays',
  'whileFullScreen',
  'onlyOnMainsPower',
  'toggleShortcut',
] as const;

/**
 * The defaults overlaid with the stored entries whose values have the right type. Other keys and
 * wrong-typed values are ignored; a watch list keeps only its text elements, since anything else
 * could never name an application and would make every check of the list fail.
 */
export function mergeStoredSettings(
  entries: ReadonlyArray<readonly [string, JsonValue]>,
): Settings {
  const merged: { -readonly [K in keyof Settings]: Settings[K] } = { ...DEFAULT_SETTINGS };
  for (const [key, value] of entries) {
    switch (key) {
      case 'launchAtLogin':
      case 'keepDisplayOn':
      case 'notifyWhenRunEnds':
      case 'stopOnLowBattery':
      case 'whileMediaPlays':
      case 'whileFullScreen':
      case 'onlyOnMainsPower':
        if (typeof value === 'boolean') merged[key] = value;
        break;
      case 'toggleShortcut':
        if (typeof value === 'string') merged.toggleShortcut = value;
        break;
      case 'appsToWatch':
        if (Array.isArray(value)) {
          merged.appsToWatch = value.filter((path): path is string => typeof path === 'string');
        }
        break;
    }
  }
  return merged;
}

/** The record as the key-value store keeps it. */
export function settingsAsJson(settings: Settings): Record<string, JsonValue> {
  return {
    launchAtLogin: settings.launchAtLogin,
    keepDisplayOn: settings.keepDisplayOn,
    appsToWatch: [...settings.appsToWatch],
    notifyWhenRunEnds: settings.notifyWhenRunEnds,
    stopOnLowBattery: settings.stopOnLowBattery,
    whileMediaPlays: settings.whileMediaPlays,
    whileFullScreen: settings.whileFullScreen,
    onlyOnMainsPower: settings.onlyOnMainsPower,
    toggleShortcut: settings.toggleShortcut,
  };
}
