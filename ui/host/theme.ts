import type { Unlisten } from './events';
import { invoke, listen } from './transport/calls';

/** One system colour as the host reports it: three CSS texts, or why it has none. */
export type ThemeColor =
  | { readonly hex: string; readonly hsla: string; readonly rgba: string }
  | { readonly error: string };

/** The system colours by name (39 of them), in the host's order. */
export type ThemeColors = Readonly<Record<string, ThemeColor>>;

export const theme = {
  colors: (): Promise<ThemeColors> => invoke<ThemeColors>('theme'),
};

/** Every change of the system colours, with the whole new map. */
export function onThemeChanged(handler: (colors: ThemeColors) => void): Unlisten {
  return listen<ThemeColors>('theme-changed', handler);
}
