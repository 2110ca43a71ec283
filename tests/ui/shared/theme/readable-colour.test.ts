import { describe, expect, it } from 'vitest';
import {
  GRAPHIC_CONTRAST,
  TEXT_CONTRAST,
  contrast,
  parseHostRgba,
  readableOn,
  readablePair,
  type Rgba,
} from '../../../../ui/shared/theme/readable-colour';
import { themeVariables } from '../../../../ui/shared/theme/theme-variables';
import { systemColours } from '../../../pages/support/system-colours';

const rgb = (r: number, g: number, b: number, a = 1): Rgba => ({ r, g, b, a });
const WHITE = rgb(255, 255, 255);
const BLACK = rgb(0, 0, 0);

function hue({ r, g, b }: Rgba): number {
  const max = Math.max(r, g, b);
  const d = max - Math.min(r, g, b);
  if (d === 0) return 0;
  const h =
    max === r ? (g - b) / d + (g < b ? 6 : 0) : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
  return h * 60;
}

/** `rgb(R, G, B)` or the host's hsla text back to a colour, for the checks below. */
function cssColour(text: string): Rgba {
  const rgbMatch = /^rgb\((\d+), (\d+), (\d+)\)$/.exec(text);
  if (rgbMatch) return rgb(Number(rgbMatch[1]), Number(rgbMatch[2]), Number(rgbMatch[3]));
  const hsla = /^hsla\((\d+)deg, (\d+)%, (\d+)%, ([\d.]+)\)$/.exec(text);
  if (!hsla) throw new Error(`unexpected colour ${text}`);
  const [h, s, l, a] = [
    Number(hsla[1]) / 360,
    Number(hsla[2]) / 100,
    Number(hsla[3]) / 100,
    Number(hsla[4]),
  ];
  const q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const p = 2 * l - q;
  const f = (t: number) => {
    const u = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
    return (
      255 *
      (u < 1 / 6
        ? p + (q - p) * 6 * u
        : u < 1 / 2
          ? q
          : u < 2 / 3
            ? p + (q - p) * (2 / 3 - u) * 6
            : p)
    );
  };
  return s === 0 ? rgb(l * 255, l * 255, l * 255, a) : rgb(f(h + 1 / 3), f(h), f(h - 1 / 3), a);
}

describe('contrast', () => {
  it.each([
    [BLACK, WHITE, 21],
    [WHITE, WHITE, 1],
    [rgb(0x76, 0x76, 0x76), WHITE, 4.54],
    // Translucent text is measured as painted: 25 % black on #ECECEC.
    [rgb(0, 0, 0, 0x42 / 255), rgb(0xec, 0xec, 0xec), 1.86],
  ])('%o over %o is %f', (foreground, background, ratio) => {
    expect(contrast(foreground, background)).toBeCloseTo(ratio, 1);
  });

  it('reads only the host rgba text', () => {
    expect(parseHostRgba('rgba(0, 122, 255, 255)')).toEqual(rgb(0, 122, 255));
    for (const text of ['rgb(0, 122, 255)', 'rgba(0, 122, 256, 255)', 'hsla(0deg, 0%, 0%, 1.00)'])
      expect(parseHostRgba(text)).toBeUndefined();
  });
});

describe('readableOn', () => {
  it('leaves a colour that already reads as it is (made opaque)', () => {
    expect(readableOn(rgb(20, 20, 20), [WHITE], TEXT_CONTRAST)).toEqual(rgb(20, 20, 20));
  });

  it.each([
    [
      'faint grey text on light surfaces',
      rgb(0, 0, 0, 0.26),
      [rgb(0xec, 0xec, 0xec), rgb(0xdc, 0xdc, 0xdc)],
      TEXT_CONTRAST,
    ],
    [
      'faint grey text on dark surfaces',
      rgb(255, 255, 255, 0.25),
      [rgb(0x32, 0x32, 0x32), rgb(0x1a, 0x1a, 0x1a)],
      TEXT_CONTRAST,
    ],
    ['a pale accent as a ring on white', rgb(120, 180, 255), [WHITE], GRAPHIC_CONTRAST],
    [
      'an orange accent as a ring on a dark and a mid surface',
      rgb(200, 90, 0),
      [rgb(0x1e, 0x1e, 0x1e), rgb(0x46, 0x46, 0x46)],
      GRAPHIC_CONTRAST,
    ],
    // Darker than the surfaces on average, but only lighter reaches 3:1 over the darkest one.
    [
      'a grid colour between dark surfaces',
      rgb(0x1a, 0x1a, 0x1a),
      [rgb(0x32, 0x32, 0x32), rgb(0x1a, 0x1a, 0x1a), rgb(0x46, 0x46, 0x46)],
      GRAPHIC_CONTRAST,
    ],
  ])('%s reaches the ratio and keeps its hue', (_case, colour, backgrounds, ratio) => {
    const readable = readableOn(colour, backgrounds, ratio);
    for (const background of backgrounds)
      expect(contrast(readable, background)).toBeGreaterThanOrEqual(ratio);
    if (colour.r !== colour.g || colour.g !== colour.b)
      expect(Math.abs(hue(readable) - hue(colour))).toBeLessThan(4);
  });

  it('keeps light text light and darkens a fill that is too bright for it', () => {
    const { text, fill } = readablePair(
      rgb(255, 255, 255, 0.85),
      rgb(0x0a, 0x84, 0xff),
      TEXT_CONTRAST,
    );
    expect(text).toEqual(WHITE);
    expect(contrast(text, fill)).toBeGreaterThanOrEqual(TEXT_CONTRAST);
    expect(Math.abs(hue(fill) - hue(rgb(0x0a, 0x84, 0xff)))).toBeLessThan(4);
  });
});

describe('theme variables from a desktop palette', () => {
  // What stands on what in the pages, and the ratio it needs.
  const PAIRS: [string, string[], number][] = [
    ['--foreground', ['--background', '--card', '--muted'], TEXT_CONTRAST],
    ['--muted-foreground', ['--background', '--card', '--muted'], TEXT_CONTRAST],
    ['--secondary-foreground', ['--background', '--secondary'], TEXT_CONTRAST],
    ['--primary-foreground', ['--primary'], TEXT_CONTRAST],
    ['--accent-foreground', ['--accent'], TEXT_CONTRAST],
    ['--ring', ['--background', '--card'], GRAPHIC_CONTRAST],
    ['--input', ['--background', '--card', '--muted'], GRAPHIC_CONTRAST],
  ];

  it.each(['light', 'dark'] as const)(
    '%s: every text, ring and outline reads where the pages put it',
    (scheme) => {
      const variables = new Map(themeVariables(systemColours(scheme)));
      const colour = (name: string) => cssColour(variables.get(name) ?? 'missing');
      const background = colour('--background');
      const surface = (name: string) => {
        const value = colour(name);
        return value.a < 1
          ? { ...value, r: value.r * value.a + background.r * (1 - value.a), a: 1 }
          : value;
      };
      for (const [foreground, backgrounds, ratio] of PAIRS) {
        for (const name of backgrounds)
          expect(
            contrast(colour(foreground), surface(name)),
            `${foreground} on ${name}`,
          ).toBeGreaterThanOrEqual(ratio);
      }
    },
  );
});
