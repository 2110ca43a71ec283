import { invoke, listen, type Unlisten } from './transport/calls';

/** The host's record of the global shortcut; checked by its reader. */
export type ShortcutReport = unknown;

export const shortcut = {
  /** Registers the keys in Qt's portable text, "" for none; answers with the record. */
  set: (sequence: string): Promise<ShortcutReport> => invoke('shortcut.set', { sequence }),
  status: (): Promise<ShortcutReport> => invoke('shortcut.status'),
  /**
   * Lets the keys go while the person enters new ones (true), so that they reach the page, and
   * takes them again (false); the record still tells of them meanwhile. `set` also ends it.
   */
  suspend: (suspended: boolean): Promise<ShortcutReport> =>
    invoke('shortcut.suspend', { suspended }),
};

/** Every outcome of a registration, also a later loss of the shortcut. */
export function onShortcutStatus(handler: (report: ShortcutReport) => void): Unlisten {
  return listen<unknown>('shortcut-status', handler);
}

/** The shortcut was pressed, wherever the focus was. */
export function onShortcutPressed(handler: () => void): Unlisten {
  return listen<unknown>('shortcut-pressed', () => handler());
}
