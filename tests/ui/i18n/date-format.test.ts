import { beforeAll, describe, expect, it } from 'vitest';
import { formatShortDateTime, registerCldrShortFormats } from '../../../ui/i18n/date-format';

beforeAll(() => registerCldrShortFormats());

// Local time, as the page formats it.
const EVENING = new Date(2025, 2, 14, 21, 30);

describe('formatShortDateTime', () => {
  it.each([
    ['en-US', '3/14/25, 9:30\u202FPM'],
    ['de-DE', '14.03.25, 21:30'],
    ['fr-FR', '14/03/2025 21:30'],
  ])('formats 14 March 2025, 21:30 for %s', (tag, expected) => {
    expect(formatShortDateTime(EVENING, tag)).toBe(expected);
  });

  it.each([
    ['en-GB', '3/14/25, 9:30\u202FPM'],
    ['de-CH', '14.03.25, 21:30'],
    ['de', '14.03.25, 21:30'],
    ['fr-CA', '14/03/2025 21:30'],
    ['es-ES', '3/14/25, 9:30\u202FPM'],
  ])('formats %s like its language (or English when not registered)', (tag, expected) => {
    expect(formatShortDateTime(EVENING, tag)).toBe(expected);
  });

  it.each([
    [new Date(2025, 0, 5, 0, 5), '1/5/25, 12:05\u202FAM', '05.01.25, 00:05', '05/01/2025 00:05'],
    [
      new Date(2009, 11, 31, 12, 0),
      '12/31/09, 12:00\u202FPM',
      '31.12.09, 12:00',
      '31/12/2009 12:00',
    ],
  ])('pads and uses the 12-hour clock around midnight and noon: %s', (date, en, de, fr) => {
    expect([
      formatShortDateTime(date, 'en-US'),
      formatShortDateTime(date, 'de-DE'),
      formatShortDateTime(date, 'fr-FR'),
    ]).toEqual([en, de, fr]);
  });

  it('refuses an invalid moment as the engine formatter does', () => {
    expect(() => formatShortDateTime(new Date(Number.NaN), 'en-US')).toThrow(
      new RangeError('Invalid time value'),
    );
  });
});
