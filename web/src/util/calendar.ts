// Local calendar days as "YYYY-MM-DD"; weeks run Monday to Sunday. Arithmetic goes through the
// local date constructor, so daylight-saving changes never shift a day.

const pad = (n: number) => String(n).padStart(2, '0');

export function dayOf(date: Date): string {
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** Local midnight at the start of a day. */
export function dateOf(day: string): Date {
  const [y, m, d] = day.split('-').map(Number);
  return new Date(y, m - 1, d);
}

export function today(now: Date = new Date()): string {
  return dayOf(now);
}

export function addDays(day: string, count: number): string {
  const [y, m, d] = day.split('-').map(Number);
  return dayOf(new Date(y, m - 1, d + count));
}

/** Local midnight at the start of the day and of the next day, in whole Unix seconds. */
export function dayBounds(day: string): [number, number] {
  const [y, m, d] = day.split('-').map(Number);
  const start = new Date(y, m - 1, d).getTime();
  const end = new Date(y, m - 1, d + 1).getTime();
  return [Math.floor(start / 1000), Math.floor(end / 1000)];
}

export function weekStart(day: string): string {
  const back = (dateOf(day).getDay() + 6) % 7;
  return addDays(day, -back);
}

export function weekDays(day: string): string[] {
  const monday = weekStart(day);
  return Array.from({ length: 7 }, (_, i) => addDays(monday, i));
}

export function dayLabel(day: string, todayDay: string): string {
  const date = dateOf(day);
  if (day === todayDay) {
    return `Today, ${date.toLocaleDateString(undefined, { day: 'numeric', month: 'short' })}`;
  }
  return date.toLocaleDateString(undefined, { weekday: 'short', day: 'numeric', month: 'short' });
}
