// Shortcut accelerators: the readable text of one, and the one a key press records.

type Modifier = 'command' | 'control' | 'option' | 'shift';

const modifierNames: Record<string, Modifier> = {
  cmd: 'command',
  command: 'command',
  super: 'command',
  meta: 'command',
  cmdorctrl: 'command',
  commandorcontrol: 'command',
  ctrl: 'control',
  control: 'control',
  alt: 'option',
  option: 'option',
  shift: 'shift',
};

const shownOrder: [Modifier, string][] = [
  ['control', '⌃'],
  ['option', '⌥'],
  ['shift', '⇧'],
  ['command', '⌘'],
];

const keySymbols: Record<string, string> = {
  arrowup: '↑',
  arrowdown: '↓',
  arrowleft: '←',
  arrowright: '→',
  escape: 'Esc',
  enter: '↩',
  numpadenter: '↩',
  space: 'Space',
  backspace: '⌫',
  delete: 'Del',
  tab: 'Tab',
  minus: '-',
  equal: '=',
  bracketleft: '[',
  bracketright: ']',
  backslash: '\\',
  semicolon: ';',
  quote: "'",
  backquote: '`',
  comma: ',',
  period: '.',
  slash: '/',
};

function readableKey(part: string): string {
  const lower = part.toLowerCase();
  if (lower in keySymbols) return keySymbols[lower];
  let m = /^key([a-z])$/.exec(lower);
  if (m) return m[1].toUpperCase();
  m = /^digit(\d)$/.exec(lower);
  if (m) return m[1];
  m = /^numpad(\d)$/.exec(lower);
  if (m) return `Num ${m[1]}`;
  if (/^f\d{1,2}$/.test(lower)) return part.toUpperCase();
  return part;
}

/** "CmdOrCtrl+Shift+E" reads "⇧⌘E"; a blank accelerator reads as the empty text. */
export function readableAccelerator(accelerator: string): string {
  const held = new Set<Modifier>();
  const keys: string[] = [];
  for (const part of accelerator.split('+').filter((p) => p !== '')) {
    const modifier = modifierNames[part.toLowerCase()];
    if (modifier) held.add(modifier);
    else keys.push(readableKey(part));
  }
  const symbols = shownOrder.filter(([m]) => held.has(m)).map(([, s]) => s);
  return symbols.join('') + keys.join('+');
}

/** What the recorder needs of a key press. */
export interface KeyPress {
  code: string;
  metaKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

/** The Super (Command) keys. WebKitGTK reports them as keys but never as a held modifier. */
export const superCodes: ReadonlySet<string> = new Set(['MetaLeft', 'MetaRight', 'OSLeft', 'OSRight']);

const modifierCodes = new Set(['ShiftLeft', 'ShiftRight', 'ControlLeft', 'ControlRight', 'AltLeft', 'AltRight', ...superCodes]);

/** Keys that no program reads as text, so a grab with Shift alone takes nothing from typing. */
export function isFunctionOrMediaKey(code: string): boolean {
  return /^F\d{1,2}$/.test(code) || /^(Media|Audio|Browser|Launch)/.test(code);
}

/**
 * The accelerator a press records, or null when the press does not end recording (a modifier
 * alone, no modifier held, or Shift as the only modifier of a key that types text). Escape is the
 * caller's: it cancels before this is asked.
 */
export function recordedAccelerator(press: KeyPress): string | null {
  if (press.code === '' || modifierCodes.has(press.code)) return null;
  const parts: string[] = [];
  if (press.metaKey) parts.push('Cmd');
  if (press.ctrlKey) parts.push('Ctrl');
  if (press.altKey) parts.push('Alt');
  if (parts.length === 0 && !(press.shiftKey && isFunctionOrMediaKey(press.code))) return null;
  if (press.shiftKey) parts.push('Shift');
  parts.push(press.code);
  return parts.join('+');
}
