// The tracking-rule dialog's rules: a new rule, its title, what keeps it from being saved, and the
// term picker's groups built from what was recently in front or open in the browser.
import { fuzzyMatch, type PickerGroup, type PickerItem } from '../../entry/matching';
import type { StoreRow, TrackerRule } from '../../native/types';
import { siteOf, suggestRules, type ActivityGroup } from '../../tracker';

export const lookBackDays = 7;
export const lookBackSeconds = lookBackDays * 86_400;

/** A new rule placed after every existing one (after deletions the count can undercut an older rule). */
export function newRule(id: string, term: string, rules: readonly TrackerRule[]): TrackerRule {
  const positions = rules.map((r) => r.position).filter((p) => Number.isFinite(p));
  return {
    id,
    term,
    match_mode: 'phrase',
    project_id: '',
    activity_id: null,
    task_id: null,
    ticket_id: null,
    description: '',
    when_running: 0,
    auto_start: 0,
    enabled: 1,
    position: positions.length > 0 ? Math.max(...positions) + 1 : 0,
  };
}

export function dialogTitle(rule: TrackerRule, rules: readonly TrackerRule[]): string {
  return rules.some((r) => r.id === rule.id) ? 'Edit tracking rule' : 'Add tracking rule';
}

/** Why the rule cannot be saved yet, or null. */
export function saveBlocker(rule: Pick<TrackerRule, 'term' | 'project_id'>): string | null {
  if (rule.term.trim() === '') return 'A rule needs a term — an empty one would match every window on this computer.';
  if (!rule.project_id) return 'Pick a project — a rule with none has nothing to start a timer against.';
  return null;
}

export interface OpenTab {
  origin: string;
  title: string;
}

/** Open tabs as the extensions reported them: an item without a text origin is skipped, a title that is no text counts as empty. */
export function openTabs(items: readonly unknown[]): OpenTab[] {
  if (!Array.isArray(items)) return [];
  return items.flatMap((item) => {
    if (typeof item !== 'object' || item === null) return [];
    const { origin, title } = item as StoreRow;
    if (typeof origin !== 'string') return [];
    return [{ origin, title: typeof title === 'string' ? title : '' }];
  });
}

export interface TermSources {
  lastPageUrl: string;
  tabs: OpenTab[];
  openApps: string[];
  recent: ActivityGroup[];
}

const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

function tabItems(tabs: readonly OpenTab[]): PickerItem[] {
  const bySite = new Map<string, OpenTab[]>();
  for (const tab of tabs) {
    const site = siteOf(tab.origin);
    if (site === '') continue;
    bySite.set(site, [...(bySite.get(site) ?? []), tab]);
  }
  return [...bySite.keys()].sort(byText).map((site) => {
    const list = bySite.get(site)!;
    const title = list[0].title.trim();
    const label = list.length > 1 ? `${site} · ${list.length} tabs` : title ? `${title} — ${site}` : site;
    return { id: site, label };
  });
}

/** The term picker's groups in order, each without empty or already seen ids (case ignored), filtered by the search text. */
export function termGroups(sources: TermSources, query: string): PickerGroup[] {
  const raw: PickerGroup[] = [
    { key: 'last-page', header: 'Last page', items: [siteOf(sources.lastPageUrl)].map((s) => ({ id: s, label: s })) },
    { key: 'tabs', header: 'Open tabs', items: tabItems(sources.tabs) },
    { key: 'open', header: 'Open now', items: [...sources.openApps].sort(byText).map((a) => ({ id: a, label: a })) },
    {
      key: 'recent',
      header: `Recent (${lookBackDays} days)`,
      items: suggestRules(sources.recent, [], [], { minVisits: 1, minSeconds: 0 }).map((s) => ({ id: s.term, label: s.term })),
    },
  ];
  const seen = new Set<string>();
  return raw
    .map((group) => ({
      ...group,
      items: group.items.filter((item) => {
        const id = item.id.toLowerCase();
        if (item.id === '' || seen.has(id)) return false;
        seen.add(id);
        return query === '' || fuzzyMatch(query, item.label);
      }),
    }))
    .filter((group) => group.items.length > 0);
}
