import { describe, expect, it } from 'vitest';
import { undoChord } from './keyboard';

const press = (key: string, mods: string) => ({
  key,
  altKey: mods.includes('alt'),
  ctrlKey: mods.includes('ctrl'),
  metaKey: mods.includes('meta'),
  shiftKey: mods.includes('shift'),
});

describe('undoChord', () => {
  it.each([
    [true, 'z', 'meta', 'undo'],
    [true, 'Z', 'meta shift', 'redo'],
    [true, 'z', 'ctrl', null],
    [true, 'z', 'meta ctrl', null],
    [true, 'z', 'meta alt', null],
    [true, 'y', 'meta', null],
    [false, 'z', 'ctrl', 'undo'],
    [false, 'z', 'ctrl shift', 'redo'],
    [false, 'y', 'ctrl', 'redo'],
    [false, 'y', 'ctrl shift', null],
    [false, 'z', 'meta', null],
    [false, 'z', 'ctrl meta', null],
    [false, 'a', 'ctrl', null],
  ])('mac=%s %s with %s gives %s', (mac, key, mods, expected) => {
    expect(undoChord(press(key, mods), mac)).toBe(expected);
  });
});
