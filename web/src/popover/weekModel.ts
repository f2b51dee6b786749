// What the week view shows: day totals with running timers counted live, and the selected day's rows.
import type { CacheRow, Entry } from '../native/types';
import { elapsedSeconds, isRunning } from '../util/entry';

export interface Lookups {
  projects: Map<string, CacheRow>;
  activities: Map<string, CacheRow>;
}

export const emptyLookups = (): Lookups => ({ projects: new Map(), activities: new Map() });

export function lookupsOf(projects: CacheRow[], activities: CacheRow[]): Lookups {
  return { projects: new Map(projects.map((p) => [p.id, p])), activities: new Map(activities.map((a) => [a.id, a])) };
}

export interface EntryRow {
  id: string;
  company: string;
  project: string;
  activity: string;
  notes: string;
  seconds: number;
  running: boolean;
  locked: boolean;
  entry: Entry;
}

/** Per day the sum of seconds, each running timer counted with its time so far on its own day. */
export function liveDayTotals(week: Map<string, Entry[]>, running: Entry[], now: number): Map<string, number> {
  const runningIds = new Set(running.map((r) => r.id));
  const totals = new Map<string, number>();
  for (const [day, entries] of week) {
    totals.set(day, entries.filter((e) => !runningIds.has(e.id)).reduce((sum, e) => sum + (e.seconds ?? 0), 0));
  }
  for (const r of running) {
    if (totals.has(r.spent_on)) totals.set(r.spent_on, totals.get(r.spent_on)! + elapsedSeconds(r, now));
  }
  return totals;
}

export function entryRows(entries: Entry[], lookups: Lookups, now: number): EntryRow[] {
  return entries.map((entry) => {
    const project = lookups.projects.get(entry.project_id);
    const activity = entry.activity_id ? lookups.activities.get(entry.activity_id) : undefined;
    return {
      id: entry.id,
      company: project?.sub ?? '',
      project: project?.label ?? entry.project_id,
      activity: activity?.label ?? '',
      notes: entry.notes ?? '',
      seconds: elapsedSeconds(entry, now),
      running: isRunning(entry),
      locked: entry.locked === 1,
      entry,
    };
  });
}
