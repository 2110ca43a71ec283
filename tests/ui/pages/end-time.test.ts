import { describe, expect, test } from 'vitest';
import {
  defaultTimeText,
  isInFuture,
  planStartUntil,
  selectedMoment,
  timeOfDayText,
} from '../../../ui/pages/home/end-time';

const local = (day: number, hours: number, minutes = 0, seconds = 0, ms = 0) =>
  new Date(2025, 2, day, hours, minutes, seconds, ms);

describe('the time field', () => {
  test('shows the local time one hour ahead as HH:MM:SS, past midnight too', () => {
    expect(defaultTimeText(local(14, 10, 15, 20))).toBe('11:15:20');
    expect(defaultTimeText(local(14, 23, 30, 5))).toBe('00:30:05');
    expect(timeOfDayText(local(14, 7, 4, 9))).toBe('07:04:09');
  });
});

describe('selectedMoment', () => {
  test.each([
    ['21:30:15', local(14, 21, 30, 15)],
    ['21:30', local(14, 21, 30, 0)],
    ['21:30:xx', local(14, 21, 30, 0)],
    ['08:05:09', local(14, 8, 5, 9)],
  ])('%s on the chosen day', (time, expected) => {
    // The day's own time of day does not count.
    expect(selectedMoment(local(14, 3, 2, 1, 500), time)).toEqual(expected);
  });

  test.each([[''], ['21'], ['xx:30'], ['21:'], [':30']])('%j has no moment', (time) => {
    expect(selectedMoment(local(14, 0), time)).toBeNull();
  });

  test('no chosen day has no moment, and so is not in the future', () => {
    expect(selectedMoment(null, '21:30:00')).toBeNull();
    expect(isInFuture(null, local(1, 0))).toBe(false);
  });

  test('in the future only when strictly later than now', () => {
    const now = local(14, 10, 15, 20);
    expect(isInFuture(local(14, 10, 15, 21), now)).toBe(true);
    expect(isInFuture(local(14, 10, 15, 20), now)).toBe(false);
  });
});

describe('planStartUntil', () => {
  const now = local(14, 10, 15, 20, 400);
  const clock = () => now;

  test.each([
    ['an hour ahead, the fraction of now dropped', local(14, 0), '11:15:20', 3599],
    ['tomorrow at the same time', local(15, 0), '10:15:20', 86_399],
    ['a time passed today counts as tomorrow', local(14, 0), '10:00:00', 86_400 - 920 - 1],
    ['without seconds', local(14, 0), '11:15', 3579],
    ['less than a second ahead still ends the run', local(14, 0), '10:15:21', 1],
  ])('%s', (_, day, time, timeout) => {
    expect(planStartUntil(day, time, clock)).toEqual({ ok: true, timeout });
  });

  test.each([
    ['fewer than two parts', local(14, 0), '1015', 'Invalid time value', ['1015']],
    ['a part that is no number', local(14, 0), '10:15:xx', 'Invalid time value', ['10:15:xx']],
    [
      'hours out of range',
      local(14, 0),
      '24:00:00',
      'Time parts out of range',
      [{ hours: 24, minutes: 0, seconds: 0 }],
    ],
    [
      'minutes out of range',
      local(14, 0),
      '10:60',
      'Time parts out of range',
      [{ hours: 10, minutes: 60, seconds: 0 }],
    ],
    [
      'seconds out of range',
      local(14, 0),
      '10:00:-1',
      'Time parts out of range',
      [{ hours: 10, minutes: 0, seconds: -1 }],
    ],
    [
      'no chosen day',
      null,
      '11:00:00',
      'Could not construct selected date',
      [null, { hours: 11, minutes: 0, seconds: 0 }],
    ],
  ])('%s is refused', (_, day, time, message, details) => {
    expect(planStartUntil(day, time, clock)).toEqual({ ok: false, message, details });
  });

  test('a moment more than a day ago is not in the future', () => {
    const plan = planStartUntil(local(13, 0), '10:15:20', clock);
    expect(plan).toMatchObject({ ok: false, message: 'Selected date/time is not in the future' });
    if (!plan.ok) expect(plan.details).toEqual([local(13, 10, 15, 20), now]);
  });

  test('exactly now is not in the future; a moment just past is a day ahead', () => {
    expect(planStartUntil(local(14, 0), '10:15:20', () => local(14, 10, 15, 20))).toMatchObject({
      ok: false,
      message: 'Selected date/time is not in the future',
    });
    expect(planStartUntil(local(14, 0), '10:15:20', () => local(14, 10, 15, 20, 1))).toEqual({
      ok: true,
      timeout: 86_399,
    });
  });

  test('reads the clock only after the checks have passed', () => {
    let reads = 0;
    planStartUntil(local(14, 0), '25:00', () => (reads++, now));
    expect(reads).toBe(0);
  });
});
