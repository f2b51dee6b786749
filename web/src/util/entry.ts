// Small facts about entries.
import type { Entry } from '../native/types';

export function isRunning(entry: Entry): boolean {
  return entry.started_at != null && entry.ended_at == null;
}

export function elapsedSeconds(entry: Entry, now: number): number {
  if (isRunning(entry)) return Math.max(0, now - (entry.started_at as number));
  return entry.seconds ?? 0;
}
