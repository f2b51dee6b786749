// How the settings window reads and writes the idle and reminder fields.

export const defaultIdleMinutes = 10;

/** A typed or stored idle threshold: its number, or 10 when it is empty, zero or not a number. */
export function idleMinutesOf(text: string | null | undefined): number {
  const value = Number((text ?? '').trim());
  if ((text ?? '').trim() === '' || !Number.isFinite(value) || value === 0) return defaultIdleMinutes;
  return value;
}

export const allDays = [0, 1, 2, 3, 4, 5, 6] as const;
export const dayNames = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'] as const;

/** The stored days as a set; the empty text (or nothing valid) means every day. */
export function remindDaysOf(stored: string | null | undefined): Set<number> {
  const days = new Set(
    (stored ?? '')
      .split(',')
      .map((part) => part.trim())
      .filter((part) => /^[0-6]$/.test(part))
      .map(Number),
  );
  return days.size === 0 ? new Set(allDays) : days;
}

/** The stored text after checking or unchecking one day; no day left stores "", every day again. */
export function toggleRemindDay(stored: string | null | undefined, day: number, checked: boolean): string {
  const days = remindDaysOf(stored);
  if (checked) days.add(day);
  else days.delete(day);
  return [...days].sort((a, b) => a - b).join(',');
}

/** The reminder frequencies offered, in minutes; "" is once. */
export const remindFrequencies = ['', '15', '30', '60', '120'] as const;

/** A stored frequency that is not one of those offered reads as once. */
export function remindEveryOf(stored: string | null | undefined): string {
  return remindFrequencies.find((f) => f === stored) ?? '';
}
