// Keyboard rules shared by every window.

export type UndoAction = 'undo' | 'redo';

interface Chord {
  key: string;
  altKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

export function isMac(userAgent: string): boolean {
  return userAgent.toLowerCase().includes('mac');
}

/** The undo or redo asked for by a key press, or null. */
export function undoChord(event: Chord, mac: boolean): UndoAction | null {
  if (event.altKey) return null;
  if (mac ? !event.metaKey || event.ctrlKey : !event.ctrlKey || event.metaKey) return null;
  const key = event.key.toLowerCase();
  if (key === 'z') return event.shiftKey ? 'redo' : 'undo';
  if (!mac && key === 'y' && !event.shiftKey) return 'redo';
  return null;
}

export function isTextField(element: Element | null): boolean {
  if (!element) return false;
  const tag = element.tagName;
  return tag === 'TEXTAREA' || tag === 'INPUT' || (element as HTMLElement).isContentEditable === true;
}
