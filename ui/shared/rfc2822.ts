// Our own reader for RFC 2822 date-times, so that the countdown does not depend on how lenient
// the web engine's Date.parse happens to be. Accepts the form the host writes
// ("Tue, 1 Jul 2003 10:52:37 +0200") and the RFC's other legal spellings: no weekday, no
// seconds, two-digit years, named zones.

const MONTHS = ['jan', 'feb', 'mar', 'apr', 'may', 'jun', 'jul', 'aug', 'sep', 'oct', 'nov', 'dec'];
const WEEKDAYS = ['mon', 'tue', 'wed', 'thu', 'fri', 'sat', 'sun'];
const ZONE_MINUTES = new Map<string, number>([
  ['ut', 0],
  ['gmt', 0],
  ['z', 0],
  ['edt', -4 * 60],
  ['est', -5 * 60],
  ['cdt', -5 * 60],
  ['cst', -6 * 60],
  ['mdt', -6 * 60],
  ['mst', -7 * 60],
  ['pdt', -7 * 60],
  ['pst', -8 * 60],
]);

// [weekday ","] day month year hour ":" minute [":" second] zone
const PATTERN =
  /^\s*(?:([a-z]{3})\s*,\s*)?(\d{1,2})\s+([a-z]{3})\s+(\d{2,4})\s+(\d{2})\s*:\s*(\d{2})(?:\s*:\s*(\d{2}))?\s+([+-]\d{4}|[a-z]{1,3})\s*$/i;

/** Milliseconds since the epoch, or NaN when the text is not a valid RFC 2822 date-time. */
export function parseRfc2822(text: string): number {
  const match = PATTERN.exec(text);
  if (!match) return NaN;
  // Optional groups that did not match are undefined, whatever the array's type says.
  const [
    ,
    weekday,
    dayText = '',
    monthText = '',
    yearText = '',
    hourText,
    minuteText,
    secondText,
    zoneText = '',
  ] = match as Array<string | undefined>;
  if (weekday !== undefined && !WEEKDAYS.includes(weekday.toLowerCase())) return NaN;
  const month = MONTHS.indexOf(monthText.toLowerCase());
  if (month < 0) return NaN;

  const year = fullYear(yearText);
  const day = Number(dayText);
  const hour = Number(hourText);
  const minute = Number(minuteText);
  const second = secondText === undefined ? 0 : Number(secondText);
  if (day < 1 || day > daysInMonth(year, month)) return NaN;
  // 60 is a leap second; it counts as the last second of the minute.
  if (hour > 23 || minute > 59 || second > 60) return NaN;

  const offset = zoneOffsetMinutes(zoneText);
  if (offset === undefined) return NaN;

  const utc = new Date(0);
  utc.setUTCFullYear(year, month, day);
  utc.setUTCHours(hour, minute, Math.min(second, 59), 0);
  return utc.getTime() - offset * 60_000;
}

function fullYear(text: string): number {
  const year = Number(text);
  if (text.length === 2) return year < 50 ? 2000 + year : 1900 + year;
  if (text.length === 3) return 1900 + year;
  return year;
}

function daysInMonth(year: number, month: number): number {
  if (month === 1) return isLeapYear(year) ? 29 : 28;
  return [3, 5, 8, 10].includes(month) ? 30 : 31;
}

function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

function zoneOffsetMinutes(zone: string): number | undefined {
  if (zone.startsWith('+') || zone.startsWith('-')) {
    const hours = Number(zone.slice(1, 3));
    const minutes = Number(zone.slice(3, 5));
    if (minutes > 59) return undefined;
    const sign = zone.startsWith('-') ? -1 : 1;
    return sign * (hours * 60 + minutes);
  }
  return ZONE_MINUTES.get(zone.toLowerCase());
}
