// The days that a month calendar shows, as plain local dates.

/** A calendar day, compared without its time of day. */
export interface CalendarDay {
  /** Local midnight of the day. */
  readonly date: Date;
  /** False for the neighbouring months' days that fill the first and last week. */
  readonly inMonth: boolean;
}

/** A number that orders days: yyyymmdd of the local date. */
export function dayKey(date: Date): number {
  return date.getFullYear() * 10_000 + (date.getMonth() + 1) * 100 + date.getDate();
}

export function isSameDay(a: Date | null, b: Date | null): boolean {
  return a !== null && b !== null && dayKey(a) === dayKey(b);
}

/** Whether `date` falls on a day before the day of `earliest`. */
export function isBeforeDay(date: Date, earliest: Date | null): boolean {
  return earliest !== null && dayKey(date) < dayKey(earliest);
}

/** Local midnight of the day `offset` days after `date`'s day (calendar days, not 24-hour steps). */
export function addDays(date: Date, offset: number): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + offset);
}

/** The same day number `offset` months later, or the month's last day when it is shorter. */
export function addMonths(date: Date, offset: number): Date {
  const first = new Date(date.getFullYear(), date.getMonth() + offset, 1);
  const last = new Date(first.getFullYear(), first.getMonth() + 1, 0).getDate();
  return new Date(first.getFullYear(), first.getMonth(), Math.min(date.getDate(), last));
}

/** The column (0 to 6) of a day when the week starts on `firstDayOfWeek` (0 Sunday, 1 Monday). */
export function weekColumn(date: Date, firstDayOfWeek: number): number {
  return (date.getDay() - firstDayOfWeek + 7) % 7;
}

/** The weeks of a month, each of seven days, with neighbouring days filling the first and last. */
export function monthWeeks(
  year: number,
  monthIndex: number,
  firstDayOfWeek: number,
): CalendarDay[][] {
  const first = new Date(year, monthIndex, 1);
  const lead = weekColumn(first, firstDayOfWeek);
  const length = new Date(year, monthIndex + 1, 0).getDate();
  const weekCount = Math.ceil((lead + length) / 7);
  const weeks: CalendarDay[][] = [];
  for (let week = 0; week < weekCount; week++) {
    const days: CalendarDay[] = [];
    for (let column = 0; column < 7; column++) {
      const date = new Date(year, monthIndex, 1 - lead + week * 7 + column);
      days.push({ date, inMonth: date.getMonth() === first.getMonth() });
    }
    weeks.push(days);
  }
  return weeks;
}

/** The weekday numbers (0 Sunday to 6 Saturday) in column order. */
export function weekdayOrder(firstDayOfWeek: number): number[] {
  return Array.from({ length: 7 }, (_, column) => (firstDayOfWeek + column) % 7);
}
