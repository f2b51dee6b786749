// Rule suggestions: frequently used applications and sites that no tracking rule covers, and the
// lists of suggestions the person turned off for good or snoozed. Pure functions.
import type { IgnoredSuggestion, SnoozedSuggestion, TrackerRule } from '../native/types';
import type { ActivityGroup } from './grouping';
import { siteOf } from './grouping';
import { isLoginWindow, termMatches } from './matching';

export interface Suggestion {
  key: string;
  kind: 'app' | 'site';
  label: string;
  term: string;
  visits: number;
  seconds: number;
}

export interface SuggestOptions {
  minVisits?: number;
  minSeconds?: number;
}

type Axis = 'path' | 'title';

export const suggestMinVisits = 3;
export const suggestMinSeconds = 600;
export const visitGapSeconds = 300;
export const snoozeBaseSeconds = 86_400;
const axisOrder: Axis[] = ['path', 'title'];

const collator = new Intl.Collator();

/** The leading part of a title that names something other than its owner, or "". */
export function titleSegment(label: string, owner: string): string {
  const trimmed = label.trim();
  const same = (part: string) => part.toLowerCase() === owner.trim().toLowerCase();
  if (trimmed === '' || same(trimmed)) return '';
  const cut = /\s[—–|·-]\s/.exec(trimmed);
  const part = cut ? trimmed.slice(0, cut.index).trim() : trimmed;
  return same(part) ? '' : part;
}

export function firstPathSegment(address: string): string {
  if (!address) return '';
  try {
    const piece = new URL(address).pathname.split('/').find((p) => p !== '');
    return piece ? piece.toLowerCase() : '';
  } catch {
    return '';
  }
}

interface Candidate extends Suggestion {
  lastEnd: number;
}

interface Base {
  own: Candidate | null;
  subs: Record<Axis, Candidate[]>;
}

/** The suggestions for the groups (natural-gaps groups in time order), best first. */
export function suggestRules(
  groups: readonly ActivityGroup[],
  rules: readonly TrackerRule[],
  exclude: Iterable<string>,
  options: SuggestOptions = {},
): Suggestion[] {
  const minVisits = options.minVisits ?? suggestMinVisits;
  const minSeconds = options.minSeconds ?? suggestMinSeconds;
  const excluded = new Set(exclude);
  const remembered = new Map<string, Axis>();
  for (const key of excluded) {
    const at = key.slice(1).search(/[#/]/);
    if (at < 0) continue;
    remembered.set(key.slice(0, at + 1), key[at + 1] === '#' ? 'title' : 'path');
  }
  const shown = groups.filter((g) => !isLoginWindow(g));
  const browsers = new Set(shown.filter((g) => siteOf(g.url) !== '').map((g) => g.app_key));
  const bases = new Map<string, Base>();
  const candidates = new Map<string, Candidate>();

  const count = (g: ActivityGroup, base: string, axis: Axis | null, fields: Omit<Suggestion, 'visits' | 'seconds'>) => {
    if (excluded.has(fields.key)) return;
    let b = bases.get(base);
    if (!b) bases.set(base, (b = { own: null, subs: { path: [], title: [] } }));
    const known = candidates.get(fields.key);
    if (known) {
      known.seconds += g.seconds;
      if (g.started_at >= known.lastEnd + visitGapSeconds) known.visits += 1;
      known.lastEnd = Math.max(known.lastEnd, g.ended_at);
      return;
    }
    const made: Candidate = { ...fields, visits: 1, seconds: g.seconds, lastEnd: g.ended_at };
    candidates.set(fields.key, made);
    if (axis) b.subs[axis].push(made);
    else b.own = made;
  };

  for (const g of shown) {
    const site = siteOf(g.url);
    if (!site && browsers.has(g.app_key)) continue;
    if (rules.some((r) => termMatches(r.term, r.match_mode, { app: g.app, title: g.label, url: g.url }))) continue;
    const owner = site || g.app.trim();
    if (!owner) continue;
    const kind = site ? 'site' : 'app';
    const base = site ? `site:${site}` : `app:${g.app_key}`;
    if (excluded.has(base)) continue;
    if (!remembered.has(base)) count(g, base, null, { key: base, kind, label: owner, term: owner });
    const path = site ? firstPathSegment(g.url) : '';
    if (path) count(g, base, 'path', { key: `${base}/${path}`, kind, label: `${site}/${path}`, term: `${site}/${path}` });
    const segment = titleSegment(g.label, owner);
    if (segment) {
      const key = `${base}#${segment.toLowerCase()}`;
      count(g, base, 'title', { key, kind, label: `${segment} (${owner})`, term: segment });
    }
  }

  const qualifies = (c: Candidate) => c.visits >= minVisits && c.seconds >= minSeconds;
  const offered: Candidate[] = [];
  for (const [key, b] of bases) {
    const qualified = (axis: Axis) => b.subs[axis].filter(qualifies);
    const axisWith = (least: number) => axisOrder.find((a) => qualified(a).length >= least);
    const keep = remembered.get(key);
    const many = axisWith(2);
    if (many) offered.push(...qualified(many));
    else if (b.own && qualifies(b.own)) offered.push(b.own);
    else {
      const axis = keep && qualified(keep).length > 0 ? keep : axisWith(1);
      if (axis) offered.push(...qualified(axis));
    }
  }
  return offered
    .sort((a, b) => b.seconds - a.seconds || collator.compare(a.key, b.key))
    .map(({ key, kind, label, term, visits, seconds }) => ({ key, kind, label, term, visits, seconds }));
}

/** 86,400 × 2^times, with times' whole part clamped to 0..4 (0 for anything not a number). */
export function snoozeSeconds(times: unknown): number {
  const n = typeof times === 'number' && Number.isFinite(times) ? Math.trunc(times) : 0;
  return snoozeBaseSeconds * 2 ** Math.min(4, Math.max(0, n));
}

export function snoozedKeys(list: readonly SnoozedSuggestion[], now: number): string[] {
  return list.filter((s) => s.until > now).map((s) => s.key);
}

/** A new snooze list with the key snoozed: 1 day, and twice as long each time again while it still runs. */
export function snooze(list: readonly SnoozedSuggestion[], key: string, now: number): SnoozedSuggestion[] {
  const live = list.filter((s) => s.until > now);
  const previous = live.find((s) => s.key === key);
  const before = previous && Number.isFinite(previous.times) ? Math.max(0, Math.trunc(previous.times)) : 0;
  const times = before + 1;
  return [...live.filter((s) => s.key !== key), { key, until: now + snoozeSeconds(times - 1), times }];
}

/** The ignored list with the key (once) at its end. */
export function ignore(list: readonly IgnoredSuggestion[], key: string, label: string | null): IgnoredSuggestion[] {
  return [...list.filter((i) => i.key !== key), { key, label: label ?? key }];
}
