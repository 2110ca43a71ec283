import { describe, expect, it } from 'vitest';
import { interpolate, type Params } from '../../../ui/i18n/placeholders';

describe('interpolate', () => {
  const cases: Array<[string, string, Params | undefined, string]> = [
    ['the number 0', 'Monitor {{value}} Apps', { value: 0 }, 'Monitor 0 Apps'],
    ['no parameters at all', 'Monitor {{value}} Apps', undefined, 'Monitor {{value}} Apps'],
    ['a missing parameter', 'About {{name}}', { value: 3 }, 'About {{name}}'],
    ['a null parameter', 'About {{name}}', { name: null }, 'About {{name}}'],
    ['a list', 'Apps: {{value}}', { value: ['Mail', 'Notes', 3] }, 'Apps: Mail, Notes, 3'],
    ['an empty list', '[{{value}}]', { value: [] }, '[]'],
    ['truth values', '{{value}}/{{name}}', { value: true, name: false }, 'true/false'],
    ['a decimal number', '{{value}}', { value: 2.5 }, '2.5'],
    [
      'one blank inside each brace pair',
      '© {{ year }} {{year }}{{ year}}',
      { year: 2025 },
      '© 2025 20252025',
    ],
    ['two blanks are no placeholder', '{{  year  }}', { year: 2025 }, '{{  year  }}'],
    [
      'a text is used unchanged',
      'Run until {{value}}',
      { value: '{{name}} $& $1' },
      'Run until {{name}} $& $1',
    ],
    ['the same placeholder twice', '{{value}}+{{value}}', { value: 1 }, '1+1'],
    ['names of the object prototype are not parameters', '{{toString}}', {}, '{{toString}}'],
  ];

  it.each(cases)('%s', (_what, text, params, expected) => {
    expect(interpolate(text, params)).toBe(expected);
  });
});
