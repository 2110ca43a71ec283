// System colours as the host sends them (`theme`), for screenshots that look like the program.

interface Colour {
  hex: string;
  hsla: string;
  rgba: string;
}

function colour(hex: string): Colour {
  const value = hex.replace('#', '');
  const [r, g, b] = [0, 2, 4].map((at) => Number.parseInt(value.slice(at, at + 2), 16)) as [
    number,
    number,
    number,
  ];
  const alpha = value.length === 8 ? Number.parseInt(value.slice(6, 8), 16) : 255;
  const [rf, gf, bf] = [r / 255, g / 255, b / 255];
  const max = Math.max(rf, gf, bf);
  const min = Math.min(rf, gf, bf);
  const light = (max + min) / 2;
  const delta = max - min;
  const saturation = delta === 0 ? 0 : delta / (1 - Math.abs(2 * light - 1));
  let hue = 0;
  if (delta !== 0) {
    if (max === rf) hue = 60 * (((gf - bf) / delta) % 6);
    else if (max === gf) hue = 60 * ((bf - rf) / delta + 2);
    else hue = 60 * ((rf - gf) / delta + 4);
  }
  if (hue < 0) hue += 360;
  const percent = (x: number) => `${Math.round(x * 100)}%`;
  return {
    hex: `#${value.slice(0, 6).toUpperCase()}${alpha.toString(16).padStart(2, '0').toUpperCase()}`,
    hsla: `hsla(${Math.round(hue)}deg, ${percent(saturation)}, ${percent(light)}, ${(alpha / 255).toFixed(2)})`,
    rgba: `rgba(${r}, ${g}, ${b}, ${alpha})`,
  };
}

const LIGHT: Record<string, string> = {
  alternateSelectedControlTextColor: '#FFFFFF',
  alternatingContentBackgroundColors0: '#FFFFFF',
  alternatingContentBackgroundColors1: '#F4F5F5',
  controlAccentColor: '#007AFF',
  controlBackgroundColor: '#FFFFFF',
  controlColor: '#FFFFFF',
  controlTextColor: '#000000D8',
  disabledControlTextColor: '#0000003F',
  findHighlightColor: '#FFFF00',
  gridColor: '#E6E6E6',
  headerTextColor: '#000000D8',
  highlightColor: '#FFFFFF',
  keyboardFocusIndicatorColor: '#0067F43F',
  labelColor: '#000000D8',
  linkColor: '#0068DA',
  placeholderTextColor: '#0000003F',
  quaternaryLabelColor: '#00000019',
  quaternarySystemFillColor: '#00000005',
  secondaryLabelColor: '#0000007F',
  secondarySystemFillColor: '#00000014',
  selectedContentBackgroundColor: '#0063E1',
  selectedControlColor: '#B3D7FF',
  selectedControlTextColor: '#000000D8',
  selectedMenuItemTextColor: '#FFFFFF',
  selectedTextBackgroundColor: '#B3D7FF',
  selectedTextColor: '#000000',
  separatorColor: '#00000019',
  shadowColor: '#000000',
  systemFillColor: '#00000019',
  tertiaryLabelColor: '#00000042',
  tertiarySystemFillColor: '#0000000C',
  textBackgroundColor: '#FFFFFF',
  textColor: '#000000',
  underPageBackgroundColor: '#969696E5',
  unemphasizedSelectedContentBackgroundColor: '#DCDCDC',
  unemphasizedSelectedTextBackgroundColor: '#DCDCDC',
  unemphasizedSelectedTextColor: '#000000',
  windowBackgroundColor: '#ECECEC',
  windowFrameTextColor: '#000000D8',
};

const DARK: Record<string, string> = {
  ...LIGHT,
  alternatingContentBackgroundColors0: '#1E1E1E',
  alternatingContentBackgroundColors1: '#FFFFFF0C',
  controlAccentColor: '#0A84FF',
  controlBackgroundColor: '#1E1E1E',
  controlColor: '#FFFFFF3F',
  controlTextColor: '#FFFFFFD8',
  disabledControlTextColor: '#FFFFFF3F',
  gridColor: '#1A1A1A',
  headerTextColor: '#FFFFFF',
  labelColor: '#FFFFFFD8',
  linkColor: '#419CFF',
  placeholderTextColor: '#FFFFFF3F',
  secondaryLabelColor: '#FFFFFF8C',
  selectedControlColor: '#3F638B',
  selectedControlTextColor: '#FFFFFFD8',
  selectedTextBackgroundColor: '#3F638B',
  selectedTextColor: '#FFFFFF',
  separatorColor: '#FFFFFF19',
  tertiaryLabelColor: '#FFFFFF3F',
  textBackgroundColor: '#1E1E1E',
  textColor: '#FFFFFF',
  unemphasizedSelectedContentBackgroundColor: '#464646',
  unemphasizedSelectedTextBackgroundColor: '#464646',
  unemphasizedSelectedTextColor: '#FFFFFF',
  windowBackgroundColor: '#323232',
  windowFrameTextColor: '#FFFFFFD8',
};

/** The 39 colours of a light or dark desktop, names in ascending order as the host sends them. */
export function systemColours(scheme: 'light' | 'dark'): Record<string, Colour> {
  const table = scheme === 'dark' ? DARK : LIGHT;
  return Object.fromEntries(
    Object.keys(table)
      .sort()
      .map((name) => [name, colour(table[name])]),
  );
}
