import { describe, expect, it } from 'vitest';
import { parseClock, parseDays, shouldRemind, type ReminderInput } from './reminders';

// 2026-03-08 is a Sunday; the tests run in Europe/Berlin.
const on = (date: number, h: number, m: number, s = 0) => new Date(2026, 2, date, h, m, s);
const unix = (d: Date) => d.getTime() / 1000;
const input = (now: Date, over: Partial<ReminderInput> = {}): ReminderInput => ({
  now,
  at: '17:00',
  until: '',
  everyMin: '',
  days: '',
  lastFiredAt: null,
  running: false,
  ...over,
});

describe('parseClock and parseDays', () => {
  it.each([
    ['07:05', 425],
    [' 7:05 ', 425],
    ['7:5', null],
    ['24:00', null],
    ['23:60', null],
    ['', null],
  ])('%j → %j', (text, minutes) => expect(parseClock(text)).toBe(minutes));

  it.each([
    ['', null],
    ['1, 2,5', [1, 2, 5]],
    ['9', null],
    ['x,3', [3]],
  ])('%j → %j', (text, days) => expect(parseDays(text)).toEqual(days));
});

describe('shouldRemind', () => {
  it.each([
    ['16:59', on(9, 16, 59), false],
    ['17:00', on(9, 17, 0), true],
    ['18:59', on(9, 18, 59), true],
    ['19:00', on(9, 19, 0), false],
  ])('window 17:00 + 120 min at %s', (_, now, expected) => expect(shouldRemind(input(now))).toBe(expected));

  it('leaves no window when the end is at or before the start', () => {
    expect(shouldRemind(input(on(9, 18, 0), { until: '09:00' }))).toBe(false);
    expect(shouldRemind(input(on(9, 17, 0), { until: '17:00' }))).toBe(false);
  });

  it.each([0, 1, 2, 3, 4, 5, 6])('weekdays 1-5 on weekday %i', (weekday) => {
    const now = on(8 + weekday, 17, 30);
    expect(shouldRemind(input(now, { days: '1,2,3,4,5' }))).toBe(weekday >= 1 && weekday <= 5);
  });

  it('runs a late window past midnight on the weekday it started', () => {
    const late = { at: '23:30', days: '5' }; // Friday
    expect(shouldRemind(input(on(13, 23, 45), late))).toBe(true);
    expect(shouldRemind(input(on(14, 1, 29), late))).toBe(true); // Saturday 01:29, still Friday's window
    expect(shouldRemind(input(on(14, 1, 30), late))).toBe(false);
    expect(shouldRemind(input(on(13, 1, 0), late))).toBe(false); // Friday 01:00 belongs to Thursday
  });

  it('waits `every` minutes since the last reminder, once per window by default', () => {
    const now = on(9, 17, 40);
    expect(shouldRemind(input(now, { everyMin: '30', lastFiredAt: unix(now) - 29.5 * 60 }))).toBe(false);
    expect(shouldRemind(input(now, { everyMin: '30', lastFiredAt: unix(now) - 30 * 60 }))).toBe(true);
    expect(shouldRemind(input(now, { lastFiredAt: unix(on(9, 17, 0)) }))).toBe(false);
    expect(shouldRemind(input(now, { lastFiredAt: unix(on(8, 17, 0)) }))).toBe(true);
    expect(shouldRemind(input(now, { everyMin: 'x', lastFiredAt: unix(now) - 60 }))).toBe(false);
  });

  it('counts a last reminder in the future as none, and never reminds while a timer runs', () => {
    const now = on(9, 17, 40);
    expect(shouldRemind(input(now, { lastFiredAt: unix(now) + 3600 }))).toBe(true);
    expect(shouldRemind(input(now, { running: true }))).toBe(false);
  });

  it('keeps local clock times across the daylight-saving change', () => {
    // 2026-03-29: clocks go from 02:00 to 03:00 in Berlin.
    const now = new Date(2026, 2, 29, 17, 5);
    expect(shouldRemind(input(now, { lastFiredAt: unix(new Date(2026, 2, 28, 17, 5)) }))).toBe(true);
  });
});
