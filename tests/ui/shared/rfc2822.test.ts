import { describe, expect, it } from 'vitest';
import { parseRfc2822 } from '../../../ui/shared/rfc2822';
import { formatRfc2822 } from '../support/rfc2822-format';

describe('parseRfc2822', () => {
  it.each([
    ['Tue, 1 Jul 2003 10:52:37 +0200', '2003-07-01T08:52:37Z'],
    ['Fri, 29 Feb 2024 23:59:59 -0930', '2024-03-01T09:29:59Z'],
    ['Mon, 31 Dec 2029 00:00:00 +0000', '2029-12-31T00:00:00Z'],
    ['Thu, 1 Jan 1970 01:00:00 +0100', '1970-01-01T00:00:00Z'],
    // The RFC's other legal spellings.
    ['1 Jul 2003 10:52:37 +0200', '2003-07-01T08:52:37Z'],
    ['tue, 01 jul 2003 10:52 +0200', '2003-07-01T08:52:00Z'],
    ['Tue , 1 Jul 2003 10:52:37 GMT', '2003-07-01T10:52:37Z'],
    ['Tue, 1 Jul 2003 10:52:37 EDT', '2003-07-01T14:52:37Z'],
    ['Tue, 1 Jul 03 10:52:37 +0000', '2003-07-01T10:52:37Z'],
    ['Tue, 1 Jul 99 10:52:37 +0000', '1999-07-01T10:52:37Z'],
    ['  Tue, 1 Jul 2003   10:52:37   +0200  ', '2003-07-01T08:52:37Z'],
  ])('reads %j', (text, iso) => {
    expect(parseRfc2822(text)).toBe(Date.parse(iso));
  });

  it.each([
    '',
    'not a date',
    '2003-07-01T10:52:37Z',
    'Tue, 1 Jul 2003 10:52:37', // no zone
    'Tue, 1 Jul 2003 10:52:37 +02', // short offset
    'Tue, 1 Jul 2003 10:52:37 +0260', // offset minutes out of range
    'Tue, 1 Jul 2003 10:52:37 XYZ', // unknown zone
    'Tue, 1 Jlx 2003 10:52:37 +0200', // unknown month
    'Tux, 1 Jul 2003 10:52:37 +0200', // unknown weekday
    'Tue, 32 Jul 2003 10:52:37 +0200',
    'Thu, 29 Feb 2023 10:52:37 +0000', // not a leap year
    'Mon, 29 Feb 1900 10:52:37 +0000', // century, not a leap year
    'Tue, 0 Jul 2003 10:52:37 +0200',
    'Tue, 1 Jul 2003 24:00:00 +0200',
    'Tue, 1 Jul 2003 10:60:00 +0200',
    'Tue, 1 Jul 2003 10:52:61 +0200',
    'Tue, 1 Jul 2003 10:52:37 +0200 trailing',
  ])('rejects %j', (text) => {
    expect(parseRfc2822(text)).toBeNaN();
  });

  it('reads back what the host writes, to the second', () => {
    for (const iso of ['2000-02-29T12:00:00Z', '2024-11-03T01:30:59Z', '2038-01-19T03:14:08Z']) {
      const ms = Date.parse(iso);
      expect(parseRfc2822(formatRfc2822(ms))).toBe(ms);
    }
  });
});
