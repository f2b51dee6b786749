// The Tracking tab's rules: how its number fields read and store their settings, the application
// list's filter, each browser's status and actions, and the armed confirmation of destructive actions.
import type { BrowserRow, StoreRow } from '../../native/types';

const numberOf = (text: string | null | undefined): number | null => {
  const trimmed = (text ?? '').trim();
  if (trimmed === '') return null;
  const value = Number(trimmed);
  return Number.isFinite(value) ? value : null;
};

/** "activity_shot_minutes" as shown: its number, 10 when empty, 0 or not a number. */
export function shotMinutesShown(stored: string | null | undefined): number {
  const value = numberOf(stored);
  return value === null || value === 0 ? 10 : value;
}

/** The typed screenshot interval as stored: the number, or "10" when it is empty, 0 or not a number. */
export function shotMinutesStored(typed: string): string {
  const value = numberOf(typed);
  return value === null || value === 0 ? '10' : String(value);
}

/** "tracker_min_seconds" as shown: its number, 0 when empty or not a number. */
export function minSecondsShown(stored: string | null | undefined): number {
  return numberOf(stored) ?? 0;
}

export function minSecondsStored(typed: string): string {
  return String(Math.max(0, numberOf(typed) ?? 0));
}

export const defaultGraceSeconds = 600;

/** "tracker_grace_seconds" in minutes: 600 s when missing or empty, else its number (0 when not one), divided by 60 and rounded. */
export function graceMinutesShown(stored: string | null | undefined): number {
  const seconds = (stored ?? '').trim() === '' ? defaultGraceSeconds : (numberOf(stored) ?? 0);
  return Math.round(seconds / 60);
}

/** The typed minutes clamped to 0 to 240 (0 when empty or not a number), as seconds. */
export function graceSecondsStored(typed: string): string {
  const minutes = Math.min(240, Math.max(0, numberOf(typed) ?? 0));
  return String(minutes * 60);
}

export interface AppRow {
  app_key: string;
  app: string;
  seconds: number;
  blocked: boolean;
}

export type AppFilter = 'all' | 'tracked' | 'excluded';

export function appRows(rows: readonly StoreRow[]): AppRow[] {
  return rows.flatMap((r) =>
    typeof r === 'object' && r !== null && typeof r.app_key === 'string'
      ? [
          {
            app_key: r.app_key,
            app: typeof r.app === 'string' ? r.app : '',
            seconds: typeof r.seconds === 'number' ? r.seconds : 0,
            blocked: r.blocked === true,
          },
        ]
      : [],
  );
}

export function filterApps(rows: readonly AppRow[], filter: AppFilter, search: string): AppRow[] {
  const wanted = search.trim().toLowerCase();
  return rows.filter(
    (r) =>
      (filter === 'all' || (filter === 'tracked' ? !r.blocked : r.blocked)) &&
      (wanted === '' || r.app.toLowerCase().includes(wanted)),
  );
}

export type BrowserAction = 'get-safari' | 'check' | 'disconnect' | 'install' | 'connect';

export interface LastTab {
  app_key: string;
  at: number;
  title: string;
  url: string;
}

/** The last reported page, when the record has that shape. */
export function lastTab(value: unknown): LastTab | null {
  if (typeof value !== 'object' || value === null) return null;
  const r = value as StoreRow;
  if (typeof r.app_key !== 'string' || typeof r.at !== 'number') return null;
  return { app_key: r.app_key, at: r.at, title: typeof r.title === 'string' ? r.title : '', url: typeof r.url === 'string' ? r.url : '' };
}

export function browserStatus(browser: BrowserRow, last: LastTab | null): { status: string; actions: BrowserAction[] } {
  const reporting = last !== null && last.app_key === browser.appKey;
  if (browser.family === 'safari') {
    if (reporting) return { status: 'Reporting pages', actions: browser.bundled ? ['check'] : ['get-safari', 'check'] };
    if (browser.bundled) return { status: 'Included with this app · turn it on in Safari', actions: ['check'] };
    return { status: 'Extension not reporting yet', actions: ['get-safari', 'check'] };
  }
  if (browser.connected) return { status: reporting ? 'Set up · reporting pages' : 'Set up · no page reported yet', actions: ['disconnect'] };
  return { status: 'Not set up', actions: ['install', 'connect'] };
}

export const armedMs = 5_000;
