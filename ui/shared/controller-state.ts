import type { AwakeStatus } from './awake-status';
import type { Settings } from './settings';
import type { ShortcutStatus } from './shortcut-status';
import type { ThemeColors } from './theme/theme-colors';

/**
 * What the popover's pages see of the controller: one plain JSON record, sent whole on every
 * change. The popover process may start long after the controller, so nothing in it is a delta.
 */
export interface ControllerState {
  readonly caffeinate: {
    readonly running: boolean;
    /** The host's last report, as the controller holds it. */
    readonly status: AwakeStatus;
  };
  /** The watched application paths, in the order they were chosen. */
  readonly watchedApps: readonly string[];
  readonly settings: Settings;
  readonly theme: {
    /** The system colours by name; null until the host has told them. */
    readonly colors: ThemeColors | null;
    /** Whether the system shows a dark appearance; null while it is not known. */
    readonly dark: boolean | null;
  };
  /** What became of the global shortcut the settings name. */
  readonly shortcut: ShortcutStatus;
  readonly locale: {
    /** The system's BCP 47 tag; empty while none is known. */
    readonly tag: string;
    /** Whether the system has answered at all, with a tag or with none. */
    readonly answered: boolean;
  };
}

/** The commands a page may ask the controller for, and the arguments each takes. */
export interface ControllerCommands {
  /** Starts the awake state; `timeout` in whole seconds, 0 or absent for no limit. */
  readonly start: { readonly timeout?: number };
  readonly stop: Record<string, never>;
  /** Replaces the watch list. */
  readonly watch: { readonly paths: readonly string[] };
  /** Drops watched paths that are not among these installed ones. */
  readonly cleanup: { readonly paths: readonly string[] };
  /** Keeps the global shortcut's keys in portable text, "" for none, and registers them. */
  readonly shortcut: { readonly sequence: string };
  /** The shortcut page takes keys (true) or no longer (false): the saved ones wait meanwhile. */
  readonly shortcutCapture: { readonly capturing: boolean };
}

export type ControllerCommand = keyof ControllerCommands;

export const CONTROLLER_COMMANDS: readonly ControllerCommand[] = [
  'start',
  'stop',
  'watch',
  'cleanup',
  'shortcut',
  'shortcutCapture',
];

/** Whether a JSON value has the shape of a snapshot, enough for the page to rely on it. */
export function isControllerState(value: unknown): value is ControllerState {
  if (!isRecord(value)) return false;
  const { caffeinate, watchedApps, settings, theme, locale } = value;
  return (
    isRecord(caffeinate) &&
    typeof caffeinate['running'] === 'boolean' &&
    isRecord(caffeinate['status']) &&
    Array.isArray(watchedApps) &&
    watchedApps.every((path) => typeof path === 'string') &&
    isRecord(settings) &&
    isRecord(theme) &&
    (theme['colors'] === null || isRecord(theme['colors'])) &&
    (theme['dark'] === null || typeof theme['dark'] === 'boolean') &&
    isRecord(locale) &&
    typeof locale['tag'] === 'string' &&
    typeof locale['answered'] === 'boolean'
  );
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
