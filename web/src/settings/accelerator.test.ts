import { describe, expect, it } from 'vitest';
import { readableAccelerator, recordedAccelerator, type KeyPress } from './accelerator';

const press = (code: string, held: Partial<KeyPress> = {}): KeyPress => ({
  code,
  metaKey: false,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  ...held,
});

describe('readable accelerator', () => {
  it.each([
    ['CmdOrCtrl+Shift+E', '⇧⌘E'],
    ['Ctrl+Alt+T', '⌃⌥T'],
    ['Cmd+Shift+KeyE', '⇧⌘E'],
    ['shift+super+ctrl+option+Digit1', '⌃⌥⇧⌘1'],
    ['Cmd+Cmd+Numpad7', '⌘Num 7'],
    ['Ctrl+f12', '⌃F12'],
    ['Alt+ArrowUp', '⌥↑'],
    ['Ctrl+Backslash', '⌃\\'],
    ['Ctrl+NumpadEnter', '⌃↩'],
    ['Ctrl++Space', '⌃Space'],
    ['Ctrl+PageDown', '⌃PageDown'],
    ['', ''],
  ])('%j reads %j', (accelerator, text) => {
    expect(readableAccelerator(accelerator)).toBe(text);
  });
});

describe('recorded accelerator', () => {
  it.each([
    ['Cmd, Shift and E', press('KeyE', { metaKey: true, shiftKey: true }), 'Cmd+Shift+KeyE'],
    ['modifiers in the fixed order', press('Digit1', { shiftKey: true, altKey: true, ctrlKey: true, metaKey: true }), 'Cmd+Ctrl+Alt+Shift+Digit1'],
    ['the physical key, whatever the layout types', press('KeyQ', { ctrlKey: true, altKey: true }), 'Ctrl+Alt+KeyQ'],
    ['E alone keeps recording', press('KeyE'), null],
    ['Shift alone is no modifier for a typing key', press('KeyA', { shiftKey: true }), null],
    ['Shift alone takes a function key', press('F5', { shiftKey: true }), 'Shift+F5'],
    ['Shift alone takes a media key', press('MediaPlayPause', { shiftKey: true }), 'Shift+MediaPlayPause'],
    ['a function key without modifiers keeps recording', press('F5'), null],
    ['a modifier pressed alone', press('ControlLeft', { ctrlKey: true }), null],
    ['right Super pressed alone', press('MetaRight', { metaKey: true }), null],
  ])('%s', (_, key, accelerator) => {
    expect(recordedAccelerator(key)).toBe(accelerator);
  });
});
