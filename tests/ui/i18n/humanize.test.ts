import { describe, expect, it } from 'vitest';
import { humanize } from '../../../ui/i18n/humanize';

describe('humanize', () => {
  it.each([
    [3661, '1h 1m 1s'],
    [3660, '1h 1m 0s'],
    [3600, '1h 0s'],
    [7205, '2h 5s'],
    [60, '1m 0s'],
    [3599, '59m 59s'],
    [0, '0s'],
    [59, '59s'],
    [86400, '24h 0s'],
    [90061, '25h 1m 1s'],
  ])('%i seconds read %s', (seconds, text) => {
    expect(humanize(seconds)).toBe(text);
  });
});
