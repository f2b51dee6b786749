// The activity review's rules: grouping mode, clock times, screenshot addresses inside the
// screenshots folder, selection, each group's screenshots and the entry a selection logs as.
import type { Entry, StoreRow } from '../native/types';
import type { ActivityGroup, GroupMode } from '../tracker';

export function groupingMode(setting: string | null | undefined): GroupMode {
  return setting === 'fixed15' || setting === 'item' ? setting : 'dynamic';
}

const pad = (n: number) => String(n).padStart(2, '0');

export function clockTime(unix: number): string {
  const date = new Date(unix * 1000);
  return `${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

/**
 * The local-file address of a screenshot, or null when the path would leave the screenshots
 * folder: an absolute path must lie inside it and no path may step up with "..".
 */
export function screenshotUrl(folder: string, path: string): string | null {
  if (!folder || !path) return null;
  const base = folder.replace(/[\\/]+$/, '');
  const absolute = path.startsWith('/') || /^[A-Za-z]:[\\/]/.test(path);
  const full = absolute ? path : `${base}/${path}`;
  if (full.split(/[\\/]/).some((part) => part === '..' || part === '.')) return null;
  if (!full.startsWith(`${base}/`) || full.length === base.length + 1) return null;
  return `asset://localhost/${encodeURIComponent(full)}`;
}

export interface ShotRow {
  taken_at: number;
  path: string;
}

export function shotRows(rows: readonly StoreRow[]): ShotRow[] {
  return rows.flatMap((r) =>
    typeof r === 'object' && r !== null && typeof r.taken_at === 'number' && typeof r.path === 'string'
      ? [{ taken_at: r.taken_at, path: r.path }]
      : [],
  );
}

/** The screenshots taken inside one of the group's spans, [from, to). */
export function groupShots(group: Pick<ActivityGroup, 'spans'>, shots: readonly ShotRow[]): ShotRow[] {
  return shots.filter((s) => group.spans.some((span) => s.taken_at >= span.from && s.taken_at < span.to));
}

export interface Selection {
  anchor: number;
  end: number;
}

/** The selection after a click on group `index` (Shift moves the end of an existing selection). */
export function clickSelection(selection: Selection | null, index: number, shift: boolean, logged: boolean): Selection | null {
  if (logged) return selection;
  if (shift && selection) return { anchor: selection.anchor, end: index };
  if (selection && selection.anchor === index && selection.end === index) return null;
  return { anchor: index, end: index };
}

/** The selected groups' indices, lower to higher, without the logged ones. */
export function selectedIndices(selection: Selection | null, logged: readonly boolean[]): number[] {
  if (!selection) return [];
  const low = Math.min(selection.anchor, selection.end);
  const high = Math.max(selection.anchor, selection.end);
  const out: number[] = [];
  for (let i = low; i <= high && i < logged.length; i++) if (!logged[i]) out.push(i);
  return out;
}

/** "Nothing recorded for …" goes before a group that starts this long or more after the last one ended. */
export const gapSeconds = 30;

export interface LogPlan {
  started_at: number | null;
  ended_at: number | null;
  appKey: string;
  notes: string;
  seconds: number;
}

/**
 * What logging the selected groups records: the lead group's label and app key, the total
 * seconds, and the first start to the last end. In "item" mode a selection whose spans are not
 * one unbroken stretch records no times, so that the day's other items are not covered by it.
 */
export function logPlan(groups: readonly ActivityGroup[], mode: GroupMode): LogPlan | null {
  if (groups.length === 0) return null;
  const lead = groups[0];
  const spans = groups.flatMap((g) => g.spans).sort((a, b) => a.from - b.from);
  let unbroken = true;
  for (let i = 1; i < spans.length; i++) if (spans[i].from > spans[i - 1].to) unbroken = false;
  const timed = mode !== 'item' || unbroken;
  return {
    started_at: timed ? Math.min(...groups.map((g) => g.started_at)) : null,
    ended_at: timed ? Math.max(...groups.map((g) => g.ended_at)) : null,
    appKey: lead.app_key,
    notes: lead.label,
    seconds: groups.reduce((sum, g) => sum + g.seconds, 0),
  };
}

export function loggedEntry(
  id: string,
  day: string,
  plan: LogPlan,
  form: { project_id: string; activity_id: string | null; notes: string; seconds: number | null },
): Entry {
  return {
    id,
    project_id: form.project_id,
    activity_id: form.activity_id,
    task_id: null,
    ticket_id: null,
    spent_on: day,
    seconds: form.seconds ?? 0,
    notes: form.notes,
    started_at: plan.started_at,
    ended_at: plan.ended_at,
  };
}
