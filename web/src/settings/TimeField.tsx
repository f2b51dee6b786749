// A time-of-day field that shows what is stored and hands over "HH:MM", or "" when cleared.
import { useEffect, useState } from 'preact/hooks';

/** "9:05" and "09:05" give "09:05", blank gives "", anything else null. */
export function timeOfDay(text: string): string | null {
  const trimmed = text.trim();
  if (trimmed === '') return '';
  const parts = /^([01]?\d|2[0-3]):([0-5]\d)$/.exec(trimmed);
  return parts ? `${parts[1].padStart(2, '0')}:${parts[2]}` : null;
}

export interface TimeFieldProps {
  id: string;
  value: string;
  disabled?: boolean;
  onChange(value: string): void;
}

export function TimeField({ id, value, disabled, onChange }: TimeFieldProps) {
  const [typed, setTyped] = useState(value);
  useEffect(() => setTyped(value), [value]);
  return (
    <input
      id={id}
      class="time-field"
      type="text"
      inputMode="numeric"
      maxLength={5}
      placeholder="hh:mm"
      value={typed}
      disabled={disabled}
      onInput={(e) => {
        const text = (e.currentTarget as HTMLInputElement).value.replace(/[^0-9:]/g, '');
        setTyped(text);
        const time = timeOfDay(text);
        if (time !== null) onChange(time);
      }}
      onBlur={() => setTyped(timeOfDay(typed) ?? value)}
    />
  );
}
