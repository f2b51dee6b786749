// Durations: whole seconds, shown as hours with two decimals, typed as decimal hours or h:mm[:ss].

/** "1", " hour" → "1 hour"; other counts take the plural word. */
export function plural(count: number, singular: string, pluralWord: string): string {
  return `${count} ${count === 1 ? singular : pluralWord}`;
}

const clock = /^(\d+):([0-5]?\d)(?::([0-5]?\d))?$/;

export function parseDuration(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const parts = clock.exec(trimmed);
  if (parts) return Number(parts[1]) * 3600 + Number(parts[2]) * 60 + Number(parts[3] ?? 0);
  if (!/^(\d+\.?\d*|\.\d+)$/.test(trimmed)) return null;
  const hours = Number(trimmed);
  if (!Number.isFinite(hours)) return null;
  return Math.round(hours * 3600);
}

export function cleanDurationInput(text: string): string {
  const kept = text.replace(/[^0-9:.]/g, '');
  if (kept.includes(':')) {
    let colons = 0;
    return kept.replace(/\./g, '').replace(/:/g, () => (++colons <= 2 ? ':' : ''));
  }
  let dots = 0;
  return kept.replace(/\./g, () => (++dots === 1 ? '.' : ''));
}

export function formatHours(seconds: number | null | undefined): string {
  const s = typeof seconds === 'number' && Number.isFinite(seconds) ? seconds : 0;
  return (Math.max(0, s) / 3600).toFixed(2);
}

export function spokenDuration(seconds: number): string {
  const whole = Math.max(0, Math.round(seconds));
  if (whole < 60) return 'less than a minute';
  const minutes = Math.floor(whole / 60);
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  const m = plural(rest, 'minute', 'minutes');
  const h = plural(hours, 'hour', 'hours');
  if (hours === 0) return plural(minutes, 'minute', 'minutes');
  if (rest === 0) return h;
  return `${h} ${m}`;
}
