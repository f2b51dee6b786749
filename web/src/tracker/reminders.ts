// Whether the daily reminder is due, from the reminder settings as stored (texts), and posting it.
import type { Commands } from '../native/commands';
import { postBubble, reminderBubble } from './bubbles';

export const reminderLastKey = 'remind_last';
export const defaultWindowMinutes = 120;
const dayMinutes = 24 * 60;

/** "h:mm" or "hh:mm" as minutes after midnight, or null. */
export function parseClock(text: unknown): number | null {
  if (typeof text !== 'string') return null;
  const parts = /^(\d{1,2}):(\d{2})$/.exec(text.trim());
  if (!parts) return null;
  const hours = Number(parts[1]);
  const minutes = Number(parts[2]);
  return hours > 23 || minutes > 59 ? null : hours * 60 + minutes;
}

/** Weekday numbers (Sunday 0), or null for every day. */
export function parseDays(text: unknown): number[] | null {
  if (typeof text !== 'string' || text.trim() === '') return null;
  const days = text
    .split(',')
    .map((p) => p.trim())
    .filter((p) => /^\d+$/.test(p))
    .map(Number)
    .filter((d) => d <= 6);
  return days.length > 0 ? days : null;
}

export interface ReminderInput {
  /** Local date and time. */
  now: Date;
  at: string;
  until: string;
  everyMin: string;
  days: string;
  /** Unix seconds of the last reminder, or null. */
  lastFiredAt: number | null;
  /** A primary timer runs. */
  running: boolean;
}

/**
 * Whether to post the reminder now. A window without its own end lasts 120 minutes and may run
 * past midnight, where it still belongs to the weekday it started on. A last reminder in the
 * future (the clock was set back) counts as none.
 */
export function shouldRemind(input: ReminderInput): boolean {
  const at = parseClock(input.at);
  if (at === null || input.running) return false;
  const end = parseClock(input.until) ?? at + defaultWindowMinutes;
  const { now } = input;
  const minute = now.getHours() * 60 + now.getMinutes();
  let weekday = now.getDay();
  if (!(minute >= at && minute < end)) {
    if (!(end > dayMinutes && minute < end - dayMinutes)) return false;
    weekday = (weekday + 6) % 7;
  }
  const days = parseDays(input.days);
  if (days && !days.includes(weekday)) return false;
  const given = Number(input.everyMin.trim() === '' ? NaN : input.everyMin);
  const every = Math.max(1, Number.isFinite(given) && given !== 0 ? given : end - at);
  const seconds = now.getTime() / 1000;
  const last = input.lastFiredAt;
  if (last !== null && last <= seconds && (seconds - last) / 60 < every) return false;
  return true;
}

/** Posts the reminder bubble, then stores the time as the last reminder (a failed write is ignored). */
export async function postReminder(commands: Pick<Commands, 'postBubble' | 'settingSet'>, now: number): Promise<void> {
  await postBubble(commands, reminderBubble());
  await commands.settingSet(reminderLastKey, String(now)).catch(() => undefined);
}
