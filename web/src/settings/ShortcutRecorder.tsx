// A button that shows a shortcut and, once clicked, records the next key combination pressed.
import { useLayoutEffect, useState } from 'preact/hooks';
import { readableAccelerator, recordedAccelerator, superCodes } from './accelerator';

export interface ShortcutRecorderProps {
  id?: string;
  accelerator: string;
  onRecord(accelerator: string): void;
}

export function ShortcutRecorder({ id, accelerator, onRecord }: ShortcutRecorderProps) {
  const [recording, setRecording] = useState(false);

  // Listening starts with the drawing of the recording state, so no key pressed after it is missed.
  useLayoutEffect(() => {
    if (!recording) return;
    // Super held counts as Command: the web view sets no modifier flag for it.
    const supers = new Set<string>();
    const onKey = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      if (superCodes.has(event.code)) supers.add(event.code);
      if (event.key === 'Escape' || event.code === 'Escape') {
        setRecording(false);
        return;
      }
      const recorded = recordedAccelerator({
        code: event.code,
        metaKey: event.metaKey || supers.size > 0,
        ctrlKey: event.ctrlKey,
        altKey: event.altKey,
        shiftKey: event.shiftKey,
      });
      if (recorded === null) return;
      setRecording(false);
      onRecord(recorded);
    };
    const onKeyUp = (event: KeyboardEvent) => supers.delete(event.code);
    const stop = () => setRecording(false);
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('keyup', onKeyUp, true);
    window.addEventListener('blur', stop);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('keyup', onKeyUp, true);
      window.removeEventListener('blur', stop);
    };
  }, [recording, onRecord]);

  const shown = readableAccelerator(accelerator);
  return (
    <button
      type="button"
      id={id}
      class={`recorder${recording ? ' recorder--recording' : ''}`}
      aria-pressed={recording}
      onClick={() => setRecording(true)}
      onBlur={() => setRecording(false)}
    >
      {recording ? 'Press a key combination…' : shown || 'Click to set'}
    </button>
  );
}
