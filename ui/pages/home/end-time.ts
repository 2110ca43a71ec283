// The custom end time: the chosen day and time of day, and how a start is worked out from them.

const ONE_DAY_SECONDS = 86_400;

export interface TimeParts {
  readonly hours: number;
  readonly minutes: number;
  readonly seconds: number;
}

const pad2 = (value: number) => String(value).padStart(2, '0');

/** The local time of day of `date` as HH:MM:SS, 24-hour clock. */
export function timeOfDayText(date: Date): string {
  return `${pad2(date.getHours())}:${pad2(date.getMinutes())}:${pad2(date.getSeconds())}`;
}

/** The time field's text one hour after `now`. */
export function defaultTimeText(now: Date): string {
  return timeOfDayText(new Date(now.getTime() + 3_600_000));
}

const decimal = (part: string | undefined) =>
  part === undefined ? Number.NaN : Number.parseInt(part, 10);

/**
 * The moment on the day of `day` at the time of `time` (HH:MM or HH:MM:SS), local time, whole
 * seconds. Unreadable seconds count as 0. Null when there is no day or the hours or minutes are
 * missing or not numbers.
 */
export function selectedMoment(day: Date | null, time: string): Date | null {
  if (day === null || Number.isNaN(day.getTime())) return null;
  const parts = time.split(':');
  const hours = decimal(parts[0]);
  const minutes = decimal(parts[1]);
  if (Number.isNaN(hours) || Number.isNaN(minutes)) return null;
  const seconds = decimal(parts[2]);
  const moment = new Date(day.getTime());
  moment.setHours(hours, minutes, Number.isNaN(seconds) ? 0 : seconds, 0);
  return Number.isNaN(moment.getTime()) ? null : moment;
}

/** Whether the moment exists and is later than `now`. */
export function isInFuture(moment: Date | null, now: Date): boolean {
  return moment !== null && moment.getTime() > now.getTime();
}

/** A start that can go out, or why not: the console message and what it shows with it. */
export type StartUntilPlan =
  | { readonly ok: true; readonly timeout: number }
  | { readonly ok: false; readonly message: string; readonly details: readonly unknown[] };

const refuse = (message: string, ...details: unknown[]): StartUntilPlan => ({
  ok: false,
  message,
  details,
});

/**
 * Works out the timeout in whole seconds for a run until the chosen day and time. A time that
 * has already passed today means the same time tomorrow. `now` is read once, after the checks.
 */
export function planStartUntil(day: Date | null, time: string, now: () => Date): StartUntilPlan {
  const parts = time.split(':');
  const numbers = parts.map((part) => decimal(part));
  if (parts.length < 2 || numbers.some((value) => Number.isNaN(value)))
    return refuse('Invalid time value', time);

  const [hours = 0, minutes = 0, seconds = 0] = numbers;
  const record: TimeParts = { hours, minutes, seconds };
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) {
    return refuse('Time parts out of range', record);
  }

  const chosen = day === null ? new Date(Number.NaN) : new Date(day.getTime());
  chosen.setHours(hours, minutes, seconds, 0);
  if (Number.isNaN(chosen.getTime()))
    return refuse('Could not construct selected date', day, record);

  const current = now();
  let duration = (chosen.getTime() - current.getTime()) / 1000;
  if (duration < 0 && -duration < ONE_DAY_SECONDS) duration += ONE_DAY_SECONDS;
  if (duration <= 0) return refuse('Selected date/time is not in the future', chosen, current);

  // A timeout of 0 means "no limit" to the awake state; a moment less than a second ahead must
  // still end the run, so it gets the shortest limit there is.
  return { ok: true, timeout: Math.max(1, Math.trunc(duration)) };
}
