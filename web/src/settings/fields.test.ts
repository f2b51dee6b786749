import { describe, expect, it } from 'vitest';
import { idleMinutesOf, remindDaysOf, toggleRemindDay } from './fields';
import { timeOfDay } from './TimeField';

describe('idle minutes', () => {
  it.each([
    ['', 10],
    [null, 10],
    ['0', 10],
    ['abc', 10],
    ['500', 500],
    [' 15 ', 15],
    ['1', 1],
  ])('%j gives %d', (text, minutes) => {
    expect(idleMinutesOf(text)).toBe(minutes);
  });
});

describe('remind days', () => {
  it('reads the empty text and damaged text as every day', () => {
    expect([...remindDaysOf('')].sort()).toEqual([0, 1, 2, 3, 4, 5, 6]);
    expect([...remindDaysOf('x,9,')].sort()).toEqual([0, 1, 2, 3, 4, 5, 6]);
    expect([...remindDaysOf('5,1,1')].sort()).toEqual([1, 5]);
  });

  it('unchecks from every day, and the last day gone means every day again', () => {
    let stored = toggleRemindDay('', 0, false);
    expect(stored).toBe('1,2,3,4,5,6');
    for (const day of [1, 2, 3, 4, 5]) stored = toggleRemindDay(stored, day, false);
    expect(stored).toBe('6');
    stored = toggleRemindDay(stored, 6, false);
    expect(stored).toBe('');
    expect(remindDaysOf(stored).size).toBe(7);
  });

  it('checks a day into the ascending list without duplicates', () => {
    expect(toggleRemindDay('5,1', 3, true)).toBe('1,3,5');
    expect(toggleRemindDay('1,3', 3, true)).toBe('1,3');
  });
});

describe('time of day', () => {
  it.each([
    ['9:05', '09:05'],
    ['17:30', '17:30'],
    ['  ', ''],
    ['24:00', null],
    ['7:5', null],
    ['1730', null],
  ])('%j gives %j', (text, time) => {
    expect(timeOfDay(text)).toBe(time);
  });
});
