import { hslaOf, type ThemeColor, type ThemeColors } from './theme-colors';
import {
  GRAPHIC_CONTRAST,
  TEXT_CONTRAST,
  cssRgb,
  over,
  parseHostRgba,
  readableOn,
  readablePair,
  type Rgba,
} from './readable-colour';

/** A CSS custom property and its value. */
export type ThemeVariable = readonly [name: string, value: string];

/** Page variables taken from a system colour. */
const MAPPED_VARIABLES: readonly ThemeVariable[] = [
  ['--primary', 'controlAccentColor'],
  ['--primary-foreground', 'controlTextColor'],
  ['--background', 'windowBackgroundColor'],
  ['--foreground', 'textColor'],
  ['--card', 'gridColor'],
  ['--card-foreground', 'textColor'],
  ['--popover', 'gridColor'],
  ['--popover-foreground', 'textColor'],
  ['--secondary', 'unemphasizedSelectedContentBackgroundColor'],
  ['--secondary-foreground', 'secondaryLabelColor'],
  ['--muted', 'unemphasizedSelectedContentBackgroundColor'],
  ['--muted-foreground', 'tertiaryLabelColor'],
  ['--accent', 'controlAccentColor'],
  ['--accent-foreground', 'controlColor'],
  ['--border', 'gridColor'],
  ['--input', 'gridColor'],
  ['--ring', 'controlAccentColor'],
];

// Makes the variable guaranteed-invalid: what uses it falls back to its initial or inherited value.
const NO_COLOUR = 'initial';

/** `gridColor` -> `grid-color`: a hyphen between a lower-case and an upper-case letter. */
export function camelToKebab(name: string): string {
  return name.replace(/([a-z])([A-Z])/g, '$1-$2').toLowerCase();
}

/**
 * The variables that a colour map sets, in order: the mapped page variables (only when the map
 * has every colour they need), then `--apple-NAME` for every colour of the map, in its order.
 */
export function themeVariables(colors: ThemeColors): ThemeVariable[] {
  const variables: ThemeVariable[] = [];
  if (MAPPED_VARIABLES.every(([, colour]) => Object.hasOwn(colors, colour))) {
    const readable = readableVariables(colors);
    for (const [variable, colour] of MAPPED_VARIABLES)
      variables.push([variable, readable.get(variable) ?? hslaOf(colors[colour]) ?? NO_COLOUR]);
  }
  for (const [colour, value] of Object.entries(colors))
    variables.push([`--apple-${camelToKebab(colour)}`, hslaOf(value) ?? NO_COLOUR]);
  return variables;
}

// The surfaces are painted from the host's hsla texts, whose whole percents can be a unit off
// the exact colour; a little more contrast than the minimum covers that.
const MARGIN = 0.1;

const rgbaOf = (color: ThemeColor | undefined): Rgba | undefined =>
  color && 'rgba' in color ? parseHostRgba(color.rgba) : undefined;

/**
 * Variables whose system colour is too faint where the pages use it, made readable: text 4.5:1
 * over every surface it stands on, focus ring and field outline 3:1. A colour that already
 * reads is left as the desktop gives it. None when a surface colour is unknown.
 */
function readableVariables(colors: ThemeColors): Map<string, string> {
  const derived = new Map<string, string>();
  const background = rgbaOf(colors['windowBackgroundColor']);
  const card = rgbaOf(colors['gridColor']);
  const muted = rgbaOf(colors['unemphasizedSelectedContentBackgroundColor']);
  if (!background || !card || !muted) return derived;
  // Surfaces are painted over the window background.
  const surfaces = [{ ...background, a: 1 }, over1(card, background), over1(muted, background)];
  const setIfChanged = (variable: string, name: string, colour: Rgba) => {
    const original = rgbaOf(colors[name]);
    const text = cssRgb(colour);
    if (!original || original.a < 1 || cssRgb(original) !== text) derived.set(variable, text);
  };
  const text = (variable: string, name: string, ratio = TEXT_CONTRAST + MARGIN) => {
    const colour = rgbaOf(colors[name]);
    if (colour) setIfChanged(variable, name, readableOn(colour, surfaces, ratio));
  };
  text('--foreground', 'textColor');
  text('--card-foreground', 'textColor');
  text('--popover-foreground', 'textColor');
  text('--secondary-foreground', 'secondaryLabelColor');
  text('--muted-foreground', 'tertiaryLabelColor');
  text('--ring', 'controlAccentColor', GRAPHIC_CONTRAST + MARGIN);
  text('--input', 'gridColor', GRAPHIC_CONTRAST + MARGIN);
  const pair = (fillVariable: string, textVariable: string, fillName: string, textName: string) => {
    const fill = rgbaOf(colors[fillName]);
    const label = rgbaOf(colors[textName]);
    if (!fill || !label) return;
    const readable = readablePair(label, over1(fill, background), TEXT_CONTRAST + MARGIN);
    setIfChanged(fillVariable, fillName, readable.fill);
    setIfChanged(textVariable, textName, readable.text);
  };
  pair('--primary', '--primary-foreground', 'controlAccentColor', 'controlTextColor');
  pair('--accent', '--accent-foreground', 'controlAccentColor', 'controlColor');
  return derived;
}

function over1(top: Rgba, background: Rgba): Rgba {
  return top.a >= 1 ? top : over(top, { ...background, a: 1 });
}
