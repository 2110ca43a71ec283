import { hslaOf, type ThemeColors } from './theme-colors';

/** A CSS custom property and its value. */
export type ThemeVariable = readonly [name: string, value: string];

/** Page variables taken from a system colour. */
export const MAPPED_VARIABLES: readonly ThemeVariable[] = [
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
  ['--ring', 'gridColor'],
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
    for (const [variable, colour] of MAPPED_VARIABLES)
      variables.push([variable, hslaOf(colors[colour]) ?? NO_COLOUR]);
  }
  for (const [colour, value] of Object.entries(colors))
    variables.push([`--apple-${camelToKebab(colour)}`, hslaOf(value) ?? NO_COLOUR]);
  return variables;
}
