/**
 * CLDR "short" date-time formats of the registered languages, kept here rather than taken from
 * the web engine, whose locale data differs between versions (for example the blank before AM).
 */
export interface DateLocaleData {
  /** CLDR date pattern, length short. */
  readonly date: string;
  /** CLDR time pattern, length short. */
  readonly time: string;
  /** How date ({1}) and time ({0}) are joined, length short. */
  readonly dateTime: string;
  /** Day periods for the `a` field: before and after noon. */
  readonly dayPeriods: readonly [string, string];
}

const NARROW_NO_BREAK_SPACE = '\u202F';

/** CLDR data of en, de and fr. */
const CLDR_SHORT: Readonly<Record<'en' | 'de' | 'fr', DateLocaleData>> = {
  en: {
    date: 'M/d/yy',
    time: `h:mm${NARROW_NO_BREAK_SPACE}a`,
    dateTime: '{1}, {0}',
    dayPeriods: ['AM', 'PM'],
  },
  de: { date: 'dd.MM.yy', time: 'HH:mm', dateTime: '{1}, {0}', dayPeriods: ['AM', 'PM'] },
  fr: { date: 'dd/MM/y', time: 'HH:mm', dateTime: '{1} {0}', dayPeriods: ['AM', 'PM'] },
};

const registered = new Map<string, DateLocaleData>();

/** Makes a locale's data available to the formatter, under a full tag or a language. */
function registerDateLocale(tag: string, data: DateLocaleData): void {
  registered.set(tag, data);
}

/** Registers en, de and fr, and no other. */
export function registerCldrShortFormats(): void {
  for (const [language, data] of Object.entries(CLDR_SHORT)) registerDateLocale(language, data);
}

/** The data for a tag: by the full tag first, then by its language; undefined when neither. */
function dateLocaleData(tag: string): DateLocaleData | undefined {
  return registered.get(tag) ?? registered.get(tag.split('-')[0] ?? '');
}

const pad = (value: number, width: number) => String(value).padStart(width, '0');

// Pattern fields: runs of one letter; text in single quotes is literal, '' is a quote.
const FIELD = /'([^']|'')*'|([A-Za-z])\2*/g;

function formatField(field: string, date: Date, data: DateLocaleData): string {
  const width = field.length;
  const hours = date.getHours();
  switch (field[0]) {
    case 'y': {
      const year = date.getFullYear();
      return width === 2 ? pad(year % 100, 2) : pad(year, width);
    }
    case 'M':
      return pad(date.getMonth() + 1, Math.min(width, 2));
    case 'd':
      return pad(date.getDate(), Math.min(width, 2));
    case 'H':
      return pad(hours, Math.min(width, 2));
    case 'h':
      return pad(hours % 12 === 0 ? 12 : hours % 12, Math.min(width, 2));
    case 'm':
      return pad(date.getMinutes(), Math.min(width, 2));
    case 'a':
      return data.dayPeriods[hours < 12 ? 0 : 1];
    default:
      throw new Error(`Unsupported date pattern field: ${field}`);
  }
}

/** Formats a moment in local time with a CLDR pattern of the fields y, M, d, H, h, m, a. */
function formatPattern(date: Date, pattern: string, data: DateLocaleData): string {
  return pattern.replace(FIELD, (field) =>
    field.startsWith("'")
      ? field.slice(1, -1).replaceAll("''", "'")
      : formatField(field, date, data),
  );
}

function localeData(date: Date, tag: string): DateLocaleData {
  // As the engine's own formatter does, so callers handle one kind of failure.
  if (Number.isNaN(date.getTime())) throw new RangeError('Invalid time value');
  return dateLocaleData(tag) ?? dateLocaleData('en') ?? CLDR_SHORT.en;
}

/** The short date of `date` in local time for `tag` ("3/14/25" for en). */
export function formatShortDate(date: Date, tag: string): string {
  const data = localeData(date, tag);
  return formatPattern(date, data.date, data);
}

/** The short time of `date` in local time for `tag` ("9:30 PM" for en, "21:30" for de). */
export function formatShortTime(date: Date, tag: string): string {
  const data = localeData(date, tag);
  return formatPattern(date, data.time, data);
}

/**
 * The short date and time of `date` in local time for `tag` (for example "3/14/25, 9:30 PM" for
 * en-US). A tag whose language is not registered formats as English.
 */
export function formatShortDateTime(date: Date, tag: string): string {
  const data = localeData(date, tag);
  return data.dateTime
    .replace('{1}', formatPattern(date, data.date, data))
    .replace('{0}', formatPattern(date, data.time, data));
}
