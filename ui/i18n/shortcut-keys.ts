import type { Params } from './placeholders';

const NAMED: Readonly<Record<string, string>> = {
  Ctrl: 'shortcut.keys.ctrl',
  Alt: 'shortcut.keys.alt',
  Shift: 'shortcut.keys.shift',
  Meta: 'shortcut.keys.meta',
  Space: 'shortcut.keys.space',
};

/** Portable key text ("Ctrl+Alt+K") with the names the keyboard carries in this language. */
export function keysText(t: (key: string, params?: Params) => string, sequence: string): string {
  return sequence
    .split('+')
    .map((part) => {
      const key = NAMED[part];
      return key === undefined ? part : t(key);
    })
    .join('+');
}

/**
 * The keys as the person can press them: the desktop's own text where it bound others than
 * asked for or tells its name for them, else the saved keys in this language.
 */
export function boundKeysText(
  t: (key: string, params?: Params) => string,
  status: { readonly sequence: string; readonly trigger?: string },
): string {
  return status.trigger ? status.trigger : keysText(t, status.sequence);
}
