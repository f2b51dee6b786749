// Recorded activity as the groups every view shows: rows clipped to a range, then grouped by
// natural gaps, 15-minute blocks or same item; whether entries already cover a group; the term a
// new rule for a group would carry. Pure functions.
import type { Entry, StoreRow } from '../native/types';

/** One row of the store's activity table. */
export interface ActivityRow {
  id: number;
  app_key: string;
  app: string;
  title: string;
  url: string;
  keys: number;
  clicks: number;
  started_at: number;
  ended_at: number;
}

/** One row clipped to a range; counts scaled by the clipped share of the row. */
export interface ActivityPiece {
  row: ActivityRow;
  start: number;
  end: number;
  seconds: number;
  keys: number;
  clicks: number;
  label: string;
}

export interface Span {
  from: number;
  to: number;
  seconds: number;
}

export interface ActivityGroup {
  key: string;
  app_key: string;
  app: string;
  label: string;
  url: string;
  started_at: number;
  ended_at: number;
  seconds: number;
  keys: number;
  clicks: number;
  rowIds: number[];
  spans: Span[];
}

export type GroupMode = 'dynamic' | 'fixed15' | 'item';

export const shortestGroupSeconds = 10;
export const largestGapSeconds = 30;
export const bucketSeconds = 900;

const text = (v: unknown): string => (typeof v === 'string' ? v : '');
const count = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

/** The store's rows as activity rows: rows without a numeric id, start and end are dropped. */
export function activityRows(rows: readonly StoreRow[]): ActivityRow[] {
  const kept: ActivityRow[] = [];
  for (const r of rows) {
    if (typeof r !== 'object' || r === null) continue;
    const { id, started_at, ended_at } = r;
    if (![id, started_at, ended_at].every((v) => typeof v === 'number' && Number.isFinite(v))) continue;
    kept.push({
      id: id as number,
      app_key: text(r.app_key),
      app: text(r.app),
      title: text(r.title),
      url: text(r.url),
      keys: count(r.keys),
      clicks: count(r.clicks),
      started_at: started_at as number,
      ended_at: ended_at as number,
    });
  }
  return kept;
}

/** The host name without one leading "www.", or "" when the address is no absolute URL with a host. */
export function siteOf(address: string): string {
  if (!address) return '';
  let host: string;
  try {
    host = new URL(address).hostname;
  } catch {
    return '';
  }
  return host.startsWith('www.') ? host.slice(4) : host;
}

/** `siteOf` remembering its answers for the length of one call over many rows. */
function siteLookup(): (address: string) => string {
  const known = new Map<string, string>();
  return (address) => {
    if (!address) return '';
    let site = known.get(address);
    if (site === undefined) known.set(address, (site = siteOf(address)));
    return site;
  };
}

export function blockLabel(row: Pick<ActivityRow, 'title' | 'url' | 'app'>, site = siteOf): string {
  return row.title || site(row.url) || row.app;
}

export function clipToRange(rows: readonly ActivityRow[], from: number, to: number): ActivityPiece[] {
  const site = siteLookup();
  const pieces: ActivityPiece[] = [];
  for (const row of rows) {
    const start = Math.max(row.started_at, from);
    const end = Math.min(row.ended_at, to);
    if (end <= start) continue;
    const length = row.ended_at - row.started_at;
    const share = length > 0 ? (end - start) / length : 1;
    pieces.push({
      row,
      start,
      end,
      seconds: end - start,
      keys: Math.round(row.keys * share),
      clicks: Math.round(row.clicks * share),
      label: blockLabel(row, site),
    });
  }
  const before = (a: ActivityPiece, b: ActivityPiece) => a.start - b.start || a.row.id - b.row.id;
  // The store answers rows by start, so the sort is mostly a check.
  for (let i = 1; i < pieces.length; i++) if (before(pieces[i - 1], pieces[i]) > 0) return pieces.sort(before);
  return pieces;
}

// Each row gives at most one piece, so row ids never repeat within a group.
function naturalGaps(pieces: readonly ActivityPiece[]): ActivityGroup[] {
  const groups: ActivityGroup[] = [];
  let last: ActivityGroup | null = null;
  for (const p of pieces) {
    const { row } = p;
    if (last && last.app_key === row.app_key && last.label === p.label && p.start < last.ended_at + largestGapSeconds) {
      last.ended_at = Math.max(last.ended_at, p.end);
      last.seconds += p.seconds;
      last.keys += p.keys;
      last.clicks += p.clicks;
      last.rowIds.push(row.id);
      if (!last.url) last.url = row.url;
      const span = last.spans[0];
      span.to = last.ended_at;
      span.seconds = last.seconds;
      continue;
    }
    last = {
      key: `d:${row.id}`,
      app_key: row.app_key,
      app: row.app,
      label: p.label,
      url: row.url,
      started_at: p.start,
      ended_at: p.end,
      seconds: p.seconds,
      keys: p.keys,
      clicks: p.clicks,
      rowIds: [row.id],
      spans: [{ from: p.start, to: p.end, seconds: p.seconds }],
    };
    groups.push(last);
  }
  return groups.filter((g) => g.seconds >= shortestGroupSeconds);
}

interface BucketApp {
  app_key: string;
  app: string;
  seconds: number;
  best: number;
  label: string;
  url: string;
}

interface Bucket {
  start: number;
  seconds: number;
  keys: number;
  clicks: number;
  rowIds: number[];
  apps: Map<string, BucketApp>;
}

function fixedBlocks(pieces: readonly ActivityPiece[], from: number, to: number): ActivityGroup[] {
  const buckets = new Map<number, Bucket>();
  for (const p of pieces) {
    const first = Math.floor((p.start - from) / bucketSeconds);
    const lastIndex = Math.floor((p.end - 1 - from) / bucketSeconds);
    for (let k = first; k <= lastIndex; k++) {
      const start = from + k * bucketSeconds;
      const overlap = Math.min(p.end, start + bucketSeconds) - Math.max(p.start, start);
      if (overlap <= 0) continue;
      let bucket = buckets.get(k);
      if (!bucket) buckets.set(k, (bucket = { start, seconds: 0, keys: 0, clicks: 0, rowIds: [], apps: new Map() }));
      const share = overlap / p.seconds;
      bucket.seconds += overlap;
      bucket.keys += Math.round(p.keys * share);
      bucket.clicks += Math.round(p.clicks * share);
      bucket.rowIds.push(p.row.id);
      const app = bucket.apps.get(p.row.app_key);
      if (!app) {
        const { app_key, app: name, url } = p.row;
        bucket.apps.set(app_key, { app_key, app: name, seconds: overlap, best: overlap, label: p.label, url });
      } else {
        app.seconds += overlap;
        if (overlap > app.best) Object.assign(app, { best: overlap, label: p.label, url: p.row.url });
      }
    }
  }
  return [...buckets.keys()]
    .sort((a, b) => a - b)
    .map((k) => {
      const b = buckets.get(k)!;
      let owner: BucketApp | null = null;
      for (const app of b.apps.values()) if (!owner || app.seconds > owner.seconds) owner = app;
      const started_at = Math.max(b.start, from);
      const ended_at = Math.min(b.start + bucketSeconds, to);
      return {
        key: `f:${b.start}`,
        app_key: owner!.app_key,
        app: owner!.app,
        label: owner!.label,
        url: owner!.url,
        started_at,
        ended_at,
        seconds: b.seconds,
        keys: b.keys,
        clicks: b.clicks,
        rowIds: b.rowIds,
        spans: [{ from: started_at, to: ended_at, seconds: b.seconds }],
      };
    });
}

function sameItem(groups: readonly ActivityGroup[]): ActivityGroup[] {
  const items = new Map<string, ActivityGroup>();
  for (const g of groups) {
    const id = `${g.app_key}\u0000${g.label}`;
    const item = items.get(id);
    if (!item) {
      items.set(id, { ...g, key: `i:${g.key}`, rowIds: [...g.rowIds], spans: [...g.spans] });
      continue;
    }
    item.started_at = Math.min(item.started_at, g.started_at);
    item.ended_at = Math.max(item.ended_at, g.ended_at);
    item.seconds += g.seconds;
    item.keys += g.keys;
    item.clicks += g.clicks;
    item.rowIds.push(...g.rowIds);
    item.spans.push(...g.spans);
    if (!item.url) item.url = g.url;
  }
  return [...items.values()].sort((a, b) => b.seconds - a.seconds || a.started_at - b.started_at);
}

/** Groups the rows inside [from, to) in the mode of the setting "activity_group" ("dynamic" for any other value). */
export function groupActivity(rows: readonly ActivityRow[], mode: string, from: number, to: number): ActivityGroup[] {
  const pieces = clipToRange(rows, from, to);
  if (mode === 'fixed15') return fixedBlocks(pieces, from, to);
  const groups = naturalGaps(pieces);
  return mode === 'item' ? sameItem(groups) : groups;
}

export function totalSeconds(groups: readonly ActivityGroup[]): number {
  return groups.reduce((sum, g) => sum + g.seconds, 0);
}

/** Whether every span of the group lies inside one started entry (a running entry reaches to infinity). */
export function isLogged(group: Pick<ActivityGroup, 'spans'>, entries: readonly Entry[]): boolean {
  const timed = entries.filter((e) => typeof e.started_at === 'number');
  return group.spans.every((s) =>
    timed.some((e) => s.from >= (e.started_at as number) && s.to <= (e.ended_at ?? Infinity)),
  );
}

/** The term a new rule for the group would carry: its site, else its application's name. */
export function trackTerm(group: Pick<ActivityGroup, 'url' | 'app'>): string {
  return siteOf(group.url) || group.app.trim();
}
