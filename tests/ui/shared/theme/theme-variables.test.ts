import { describe, expect, it } from 'vitest';
import { camelToKebab, themeVariables } from '../../../../ui/shared/theme/theme-variables';
import { NAMES, themeColors } from '../../theme/theme-colors-fixture';

describe('camelToKebab', () => {
  it.each([
    ['gridColor', 'grid-color'],
    ['controlBackgroundColor', 'control-background-color'],
    ['alternatingContentBackgroundColors0', 'alternating-content-background-colors0'],
    ['ABCase', 'abcase'],
    ['already-kebab', 'already-kebab'],
  ])('%s -> %s', (name, kebab) => expect(camelToKebab(name)).toBe(kebab));
});

describe('themeVariables', () => {
  it('sets the mapped page variables, then --apple- for every colour in the map order', () => {
    const colors = themeColors(30, {
      controlAccentColor: {
        hex: '#007AFFFF',
        hsla: 'hsla(211deg, 100%, 50%, 1.00)',
        rgba: 'rgba(0, 122, 255, 255)',
      },
    });
    const variables = new Map(themeVariables(colors));
    const names = themeVariables(colors).map(([name]) => name);
    expect(names.slice(0, 17)).toEqual([
      '--primary',
      '--primary-foreground',
      '--background',
      '--foreground',
      '--card',
      '--card-foreground',
      '--popover',
      '--popover-foreground',
      '--secondary',
      '--secondary-foreground',
      '--muted',
      '--muted-foreground',
      '--accent',
      '--accent-foreground',
      '--border',
      '--input',
      '--ring',
    ]);
    expect(names.slice(17)).toEqual(NAMES.map((name) => `--apple-${camelToKebab(name)}`));
    expect(variables.get('--primary')).toBe('hsla(211deg, 100%, 50%, 1.00)');
    expect(variables.get('--accent')).toBe('hsla(211deg, 100%, 50%, 1.00)');
    expect(variables.get('--background')).toBe('hsla(0deg, 0%, 12%, 1.00)');
    // The accent reads as a focus ring on these surfaces, so it stays as the desktop gives it.
    expect(variables.get('--ring')).toBe('hsla(211deg, 100%, 50%, 1.00)');
    expect(variables.get('--apple-alternating-content-background-colors0')).toBe(
      'hsla(0deg, 0%, 0%, 1.00)',
    );
    expect(variables.has('--destructive')).toBe(false);
    expect(variables.has('--radius')).toBe(false);
  });

  it('gives a colour in the failed shape no valid value and leaves the others alone', () => {
    const failed = { error: 'Could not convert color to RGB' };
    const variables = new Map(themeVariables(themeColors(236, { gridColor: failed })));
    for (const name of ['--card', '--popover', '--border', '--input', '--apple-grid-color'])
      expect(variables.get(name)).toBe('initial');
    expect(variables.get('--ring')).toBe(variables.get('--apple-control-accent-color'));
    expect(variables.get('--foreground')).toMatch(/^hsla\(/);
  });

  it('skips the page variables when the map lacks a colour they need, but not the --apple- ones', () => {
    const partial = Object.fromEntries(
      Object.entries(themeColors()).filter(([name]) => name !== 'textColor'),
    );
    const names = themeVariables(partial).map(([name]) => name);
    expect(names).toHaveLength(38);
    expect(names.every((name) => name.startsWith('--apple-'))).toBe(true);
  });
});
