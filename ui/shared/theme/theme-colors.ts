import type { ThemeColor, ThemeColors } from '../../host/theme';

export type { ThemeColor, ThemeColors } from '../../host/theme';

/** The colour's hsla text, or undefined for a colour in the failed shape. */
export function hslaOf(color: ThemeColor | undefined): string | undefined {
  return color && 'hsla' in color ? color.hsla : undefined;
}

const RGBA = /^rgba\((\d+), (\d+), (\d+), (\d+)\)$/;

/**
 * Whether the colours are a dark appearance: the window background is darker than mid-grey.
 * Undefined when the background is unknown.
 */
export function isDarkAppearance(colors: ThemeColors): boolean | undefined {
  const background = colors['windowBackgroundColor'];
  const match = background && 'rgba' in background ? RGBA.exec(background.rgba) : null;
  if (!match) return undefined;
  const [r, g, b] = [match[1], match[2], match[3]].map(Number) as [number, number, number];
  return 0.299 * r + 0.587 * g + 0.114 * b < 127.5;
}
