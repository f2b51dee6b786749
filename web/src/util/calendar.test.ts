import { describe, expect, it } from 'vitest';
import { addDays, dayBounds, dayLabel, today, weekDays, weekStart } from './calendar';

// The tests run with TZ=Europe/Berlin: summer time starts on 2026-03-29 and ends on 2026-10-25.
describe('calendar days', () => {
  it.each([
    ['2026-03-28', 1, '2026-03-29'],
    ['2026-03-29', 1, '2026-03-30'],
    ['2026-03-30', -1, '2026-03-29'],
    ['2026-10-25', 1, '2026-10-26'],
    ['2026-12-31', 1, '2027-01-01'],
    ['2028-02-28', 1, '2028-02-29'],
    ['2026-03-01', -1, '2026-02-28'],
    ['2026-01-15', 0, '2026-01-15'],
    ['2026-01-15', 365, '2027-01-15'],
  ])('addDays(%s, %i) is %s', (day, count, expected) => {
    expect(addDays(day, count)).toBe(expected);
  });

  it.each([
    ['2026-03-29', 23 * 3600],
    ['2026-10-25', 25 * 3600],
    ['2026-06-01', 24 * 3600],
  ])('dayBounds(%s) spans %i seconds from local midnight', (day, length) => {
    const [start, end] = dayBounds(day);
    expect(end - start).toBe(length);
    expect(new Date(start * 1000).getHours()).toBe(0);
    expect(new Date(end * 1000).getHours()).toBe(0);
  });

  it('starts weeks on Monday', () => {
    expect(weekStart('2026-12-20')).toBe('2026-12-14'); // Sunday
    expect(weekStart('2026-12-21')).toBe('2026-12-21'); // Monday
    expect(weekStart('2026-03-31')).toBe('2026-03-30'); // across the clock change
    expect(weekDays('2026-03-29')).toEqual([
      '2026-03-23',
      '2026-03-24',
      '2026-03-25',
      '2026-03-26',
      '2026-03-27',
      '2026-03-28',
      '2026-03-29',
    ]);
  });

  it('writes today as a zero-padded local date', () => {
    expect(today(new Date(2026, 0, 5, 23, 59))).toBe('2026-01-05');
    expect(today(new Date(2026, 0, 6, 0, 0))).toBe('2026-01-06');
  });

  it('labels today apart from other days', () => {
    expect(dayLabel('2026-12-21', '2026-12-21')).toMatch(/^Today, .*21/);
    const other = dayLabel('2026-12-20', '2026-12-21');
    expect(other).not.toMatch(/Today/);
    expect(other).toMatch(/20/);
  });
});
