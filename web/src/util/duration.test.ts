import { describe, expect, it } from 'vitest';
import { cleanDurationInput, formatHours, parseDuration, spokenDuration } from './duration';

describe('parseDuration', () => {
  it.each([
    ['1:30', 5400],
    ['1.5', 5400],
    ['1:5', 3900],
    ['10:00:15', 36015],
    ['0', 0],
    [' 2 ', 7200],
    ['.25', 900],
    ['0:59:59', 3599],
    ['100:00', 360000],
    ['0.0001', 0],
  ])('reads %j as %i seconds', (text, seconds) => {
    expect(parseDuration(text)).toBe(seconds);
  });

  it.each(['1:60', '1:75', ':30', '-1', '−1', 'abc', '', '   ', '1:30:60', '1::30', '1.2.3', '0x10', 'Infinity', '1e400'])(
    'refuses %j',
    (text) => {
      expect(parseDuration(text)).toBeNull();
    },
  );
});

describe('cleanDurationInput', () => {
  it.each([
    ['1a:3b0:4:5', '1:30:45'],
    ['1.2.3', '1.23'],
    ['1.5:30', '15:30'],
    ['<b>2</b>', '2'],
    ['', ''],
  ])('%j becomes %j', (typed, kept) => {
    expect(cleanDurationInput(typed)).toBe(kept);
  });
});

describe('formatHours and spokenDuration', () => {
  it.each([
    [5400, '1.50'],
    [-5, '0.00'],
    [0, '0.00'],
    [359999, '100.00'],
  ])('formatHours(%i) is %s', (seconds, text) => {
    expect(formatHours(seconds)).toBe(text);
  });

  it('treats a missing duration as nothing', () => {
    expect(formatHours(undefined)).toBe('0.00');
    expect(formatHours(NaN)).toBe('0.00');
  });

  it.each([
    [59, 'less than a minute'],
    [59.6, '1 minute'],
    [60, '1 minute'],
    [-30, 'less than a minute'],
    [600, '10 minutes'],
    [3600, '1 hour'],
    [3660, '1 hour 1 minute'],
    [7320, '2 hours 2 minutes'],
    [7200, '2 hours'],
  ])('spokenDuration(%d) is %j', (seconds, text) => {
    expect(spokenDuration(seconds)).toBe(text);
  });
});
