// What every window does with the keyboard and mouse before any view sees the event.
import { isMac, isTextField, undoChord } from '../src/util/keyboard';

/** Suppressed context menu and reload, undo and redo in text fields on a Mac, scrollbar presses. */
export function installPageBehaviour(win: Window = window): void {
  const doc = win.document;
  const mac = isMac(win.navigator.userAgent);
  win.addEventListener('contextmenu', (event) => event.preventDefault());
  win.addEventListener('keydown', (event) => {
    if ((event.metaKey || event.ctrlKey) && event.key.toLowerCase() === 'r') {
      event.preventDefault();
      return;
    }
    if (!mac) return;
    const action = undoChord(event, true);
    if (action && isTextField(doc.activeElement)) {
      event.preventDefault();
      doc.execCommand(action);
    }
  });
  win.addEventListener(
    'mousedown',
    (event) => {
      if (onScrollbar(event)) event.stopImmediatePropagation();
    },
    true,
  );
}

/** A press right of the target's client area or below it lands on its scrollbar. */
export function onScrollbar(event: MouseEvent): boolean {
  const target = event.target as Element | null;
  if (!target || typeof target.getBoundingClientRect !== 'function') return false;
  // Inline boxes report no client area at all: they have no scrollbar.
  if (target.clientWidth === 0 && target.clientHeight === 0) return false;
  const rect = target.getBoundingClientRect();
  const x = event.clientX - rect.left - target.clientLeft;
  const y = event.clientY - rect.top - target.clientTop;
  return x > target.clientWidth || y > target.clientHeight;
}
