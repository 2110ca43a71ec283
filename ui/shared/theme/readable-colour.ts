// Contrast between colours as WCAG 2 measures it, and readable colours derived from the
// desktop's: the hue and saturation stay, only the lightness moves.

/** An sRGB colour, channels 0 to 255, alpha 0 to 1. */
export interface Rgba {
  readonly r: number;
  readonly g: number;
  readonly b: number;
  readonly a: number;
}

/** Text at least this far from its background reads (WCAG AA, normal text). */
export const TEXT_CONTRAST = 4.5;
/** Focus rings, control outlines and large text (WCAG AA). */
export const GRAPHIC_CONTRAST = 3;

const HOST_RGBA = /^rgba\((\d+), (\d+), (\d+), (\d+)\)$/;

/** The host's `rgba(R, G, B, A)` text (alpha 0 to 255), or undefined for any other text. */
export function parseHostRgba(text: string): Rgba | undefined {
  const match = HOST_RGBA.exec(text);
  if (!match) return undefined;
  const [r, g, b, a] = [match[1], match[2], match[3], match[4]].map(Number) as [
    number,
    number,
    number,
    number,
  ];
  if ([r, g, b, a].some((channel) => channel > 255)) return undefined;
  return { r, g, b, a: a / 255 };
}

/** `top` painted over the opaque `bottom`. */
export function over(top: Rgba, bottom: Rgba): Rgba {
  const mix = (upper: number, lower: number) => upper * top.a + lower * (1 - top.a);
  return { r: mix(top.r, bottom.r), g: mix(top.g, bottom.g), b: mix(top.b, bottom.b), a: 1 };
}

/** Relative luminance of an opaque colour, 0 (black) to 1 (white). */
export function luminance(colour: Rgba): number {
  const linear = (channel: number) => {
    const value = channel / 255;
    return value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

/** The contrast ratio (1 to 21) of `foreground` over the opaque `background`. */
export function contrast(foreground: Rgba, background: Rgba): number {
  const [a, b] = [luminance(over(foreground, background)), luminance(background)];
  return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
}

/** The lowest contrast of `colour` over any of `backgrounds`. */
function worstContrast(colour: Rgba, backgrounds: readonly Rgba[]): number {
  return Math.min(...backgrounds.map((background) => contrast(colour, background)));
}

interface Hsl {
  readonly h: number;
  readonly s: number;
  readonly l: number;
}

function toHsl({ r, g, b }: Rgba): Hsl {
  const [rf, gf, bf] = [r / 255, g / 255, b / 255];
  const max = Math.max(rf, gf, bf);
  const min = Math.min(rf, gf, bf);
  const l = (max + min) / 2;
  if (max === min) return { h: 0, s: 0, l };
  const d = max - min;
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
  const h =
    max === rf
      ? (gf - bf) / d + (gf < bf ? 6 : 0)
      : max === gf
        ? (bf - rf) / d + 2
        : (rf - gf) / d + 4;
  return { h: h / 6, s, l };
}

function fromHsl({ h, s, l }: Hsl): Rgba {
  if (s === 0) return rounded({ r: l * 255, g: l * 255, b: l * 255, a: 1 });
  const q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const p = 2 * l - q;
  const channel = (t: number) => {
    const u = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
    if (u < 1 / 6) return p + (q - p) * 6 * u;
    if (u < 1 / 2) return q;
    if (u < 2 / 3) return p + (q - p) * (2 / 3 - u) * 6;
    return p;
  };
  return rounded({
    r: channel(h + 1 / 3) * 255,
    g: channel(h) * 255,
    b: channel(h - 1 / 3) * 255,
    a: 1,
  });
}

// Whole channels, as CSS will paint them, so a ratio checked here is the ratio on screen.
function rounded(colour: Rgba): Rgba {
  const round = (channel: number) => Math.round(Math.min(255, Math.max(0, channel)));
  return { r: round(colour.r), g: round(colour.g), b: round(colour.b), a: colour.a };
}

/**
 * The same hue and saturation made darker (or lighter) just as far as needed to reach `ratio` over
 * every one of `backgrounds`; the darkest (or lightest) of them when none does.
 */
function shifted(
  colour: Rgba,
  backgrounds: readonly Rgba[],
  ratio: number,
  darker: boolean,
): { colour: Rgba; reached: boolean } {
  const hsl = toHsl(colour);
  for (let step = 1; step <= 100; step++) {
    const l = darker ? hsl.l - step / 100 : hsl.l + step / 100;
    if (l < 0 || l > 1) break;
    const candidate = fromHsl({ ...hsl, l });
    if (worstContrast(candidate, backgrounds) >= ratio) return { colour: candidate, reached: true };
  }
  return { colour: fromHsl({ ...hsl, l: darker ? 0 : 1 }), reached: false };
}

function average(backgrounds: readonly Rgba[]): number {
  return (
    backgrounds.reduce((sum, background) => sum + luminance(background), 0) / backgrounds.length
  );
}

/**
 * `colour` (made opaque over the first background) when it reaches `ratio` over every one of
 * `backgrounds`; otherwise the same hue moved further from them on the side where it already is
 * (darker on light surfaces), or, when that side has too little room, on the other side.
 */
export function readableOn(colour: Rgba, backgrounds: readonly Rgba[], ratio: number): Rgba {
  const first = backgrounds[0];
  if (first === undefined) return colour;
  const opaque = rounded(over(colour, first));
  if (worstContrast(opaque, backgrounds) >= ratio) return opaque;
  const darker = luminance(opaque) <= average(backgrounds);
  const preferred = shifted(opaque, backgrounds, ratio, darker);
  if (preferred.reached) return preferred.colour;
  const other = shifted(opaque, backgrounds, ratio, !darker);
  if (other.reached) return other.colour;
  return worstContrast(other.colour, backgrounds) > worstContrast(preferred.colour, backgrounds)
    ? other.colour
    : preferred.colour;
}

/**
 * Text and the fill it stands on, readable together. The text moves away from the fill on its own
 * side (light text stays light); when it cannot go far enough the fill moves the other way.
 */
export function readablePair(text: Rgba, fill: Rgba, ratio: number): { text: Rgba; fill: Rgba } {
  const opaqueFill = rounded({ ...fill, a: 1 });
  const opaqueText = rounded(over(text, opaqueFill));
  if (contrast(opaqueText, opaqueFill) >= ratio) return { text: opaqueText, fill: opaqueFill };
  const darker = luminance(opaqueText) <= luminance(opaqueFill);
  const moved = shifted(opaqueText, [opaqueFill], ratio, darker);
  if (moved.reached) return { text: moved.colour, fill: opaqueFill };
  return { text: moved.colour, fill: shifted(opaqueFill, [moved.colour], ratio, !darker).colour };
}

/** CSS text of an opaque colour, channels rounded. */
export function cssRgb(colour: Rgba): string {
  const { r, g, b } = rounded(colour);
  return `rgb(${r}, ${g}, ${b})`;
}
