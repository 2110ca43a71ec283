import type { ThemeColor, ThemeColors } from '../../../ui/shared/theme/theme-colors';

export const NAMES = [
  'alternateSelectedControlTextColor',
  'alternatingContentBackgroundColors0',
  'alternatingContentBackgroundColors1',
  'controlAccentColor',
  'controlBackgroundColor',
  'controlColor',
  'controlTextColor',
  'disabledControlTextColor',
  'findHighlightColor',
  'gridColor',
  'headerTextColor',
  'highlightColor',
  'keyboardFocusIndicatorColor',
  'labelColor',
  'linkColor',
  'placeholderTextColor',
  'quaternaryLabelColor',
  'quaternarySystemFillColor',
  'secondaryLabelColor',
  'secondarySystemFillColor',
  'selectedContentBackgroundColor',
  'selectedControlColor',
  'selectedControlTextColor',
  'selectedMenuItemTextColor',
  'selectedTextBackgroundColor',
  'selectedTextColor',
  'separatorColor',
  'shadowColor',
  'systemFillColor',
  'tertiaryLabelColor',
  'tertiarySystemFillColor',
  'textBackgroundColor',
  'textColor',
  'underPageBackgroundColor',
  'unemphasizedSelectedContentBackgroundColor',
  'unemphasizedSelectedTextBackgroundColor',
  'unemphasizedSelectedTextColor',
  'windowBackgroundColor',
  'windowFrameTextColor',
] as const;

/** A grey in all three texts; `level` 0 to 255. */
export function grey(level: number): ThemeColor {
  const hex = level.toString(16).toUpperCase().padStart(2, '0');
  return {
    hex: `#${hex}${hex}${hex}FF`,
    hsla: `hsla(0deg, 0%, ${Math.round((level / 255) * 100)}%, 1.00)`,
    rgba: `rgba(${level}, ${level}, ${level}, 255)`,
  };
}

/** A full map as the host sends it: every colour its own grey, the window background as given. */
export function themeColors(
  windowBackground = 236,
  overrides: Record<string, ThemeColor> = {},
): ThemeColors {
  const colors: Record<string, ThemeColor> = {};
  NAMES.forEach((name, index) => (colors[name] = grey(index)));
  colors['windowBackgroundColor'] = grey(windowBackground);
  return { ...colors, ...overrides };
}
