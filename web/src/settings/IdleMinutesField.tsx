// The idle threshold in minutes: shown as typed, stored at every change as a whole number, 10 for
// an empty, zero or unreadable field. The bounds guide the spinner only.
import { useEffect, useState } from 'preact/hooks';
import type { Commands } from '../native/commands';
import { idleMinutesOf } from './fields';

export interface IdleMinutesFieldProps {
  id: string;
  minutes: number;
  disabled?: boolean;
  commands: Pick<Commands, 'settingSet'>;
}

export function IdleMinutesField({ id, minutes, disabled, commands }: IdleMinutesFieldProps) {
  const [typed, setTyped] = useState(String(minutes));
  useEffect(() => setTyped(String(minutes)), [minutes]);
  return (
    <div class="unit-field">
      <input
        id={id}
        type="number"
        min={1}
        max={240}
        value={typed}
        disabled={disabled}
        onInput={(e) => {
          const text = (e.currentTarget as HTMLInputElement).value;
          setTyped(text);
          void commands.settingSet('idle_minutes', String(idleMinutesOf(text))).catch(() => undefined);
        }}
      />
      <span>minutes</span>
    </div>
  );
}
