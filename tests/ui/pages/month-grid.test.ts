import { describe, expect, test } from 'vitest';
import {
  addMonths,
  isBeforeDay,
  monthWeeks,
  weekdayOrder,
} from '../../../ui/pages/home/month-grid';

const dayNumbers = (weeks: ReturnType<typeof monthWeeks>) =>
  weeks.map((week) => week.map((day) => day.date.getDate()));

describe('monthWeeks', () => {
  test('March 2025 from Sunday: six weeks, February and April filling the ends', () => {
    const weeks = monthWeeks(2025, 2, 0);
    expect(weeks).toHaveLength(6);
    expect(dayNumbers(weeks)[0]).toEqual([23, 24, 25, 26, 27, 28, 1]);
    expect(dayNumbers(weeks)[5]).toEqual([30, 31, 1, 2, 3, 4, 5]);
    expect(weeks[0]?.map((day) => day.inMonth)).toEqual([
      false,
      false,
      false,
      false,
      false,
      false,
      true,
    ]);
  });

  test('March 2025 from Monday starts with the Monday before', () => {
    const weeks = monthWeeks(2025, 2, 1);
    expect(dayNumbers(weeks)[0]).toEqual([24, 25, 26, 27, 28, 1, 2]);
    expect(dayNumbers(weeks).at(-1)).toEqual([31, 1, 2, 3, 4, 5, 6]);
  });

  test('a month that fills its weeks exactly has no neighbouring days', () => {
    // February 2026 starts on a Sunday and has 28 days.
    const weeks = monthWeeks(2026, 1, 0);
    expect(weeks).toHaveLength(4);
    expect(weeks.flat().every((day) => day.inMonth)).toBe(true);
  });

  test('days are local midnights, also across a change to summer time', () => {
    for (const day of monthWeeks(2025, 2, 1).flat()) {
      expect([day.date.getHours(), day.date.getMinutes()]).toEqual([0, 0]);
    }
  });
});

describe('day arithmetic', () => {
  test('paging by a month keeps the day or takes the last day of a shorter month', () => {
    expect(addMonths(new Date(2025, 0, 31), 1)).toEqual(new Date(2025, 1, 28));
    expect(addMonths(new Date(2025, 2, 14), -12)).toEqual(new Date(2024, 2, 14));
  });

  test('earlier days are before; the same day at any time is not', () => {
    const min = new Date(2025, 2, 14, 10, 15);
    expect(isBeforeDay(new Date(2025, 2, 13, 23, 59), min)).toBe(true);
    expect(isBeforeDay(new Date(2025, 2, 14, 0, 0), min)).toBe(false);
    expect(isBeforeDay(new Date(2024, 11, 31), null)).toBe(false);
  });

  test('weekday columns from Sunday or Monday', () => {
    expect(weekdayOrder(0)).toEqual([0, 1, 2, 3, 4, 5, 6]);
    expect(weekdayOrder(1)).toEqual([1, 2, 3, 4, 5, 6, 0]);
  });
});
