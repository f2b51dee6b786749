// Which tracking rule covers a piece of activity: term matching, rule order, rule targets and the
// cool-down of declined rules. Pure functions; terms and titles are plain text, never patterns.
import type { Entry, Target, TrackerRule } from '../native/types';

/** What is matched: the front application's name, the window title (or a group's label), the page address. */
export interface Sample {
  app: string;
  title: string;
  url: string;
}

/** A rule's target with the notes its timers carry. */
export interface RuleTarget extends Target {
  notes: string;
}

export const loginWindowKey = 'com.apple.loginwindow';
export const coolDownSeconds = 900;

const text = (v: unknown): string => (typeof v === 'string' ? v : '');
const collator = new Intl.Collator();

export function haystackOf(sample: Sample): string {
  return `${text(sample.app)} ${text(sample.title)} ${text(sample.url)}`.toLowerCase();
}

/** Whether the term is found in a lower-cased haystack ("words": each word anywhere; else one run). */
export function termInHaystack(term: unknown, mode: unknown, haystack: string): boolean {
  const wanted = text(term).trim().toLowerCase();
  if (wanted === '') return false;
  if (mode !== 'words') return haystack.includes(wanted);
  return wanted.split(/\s+/).every((word) => haystack.includes(word));
}

export function termMatches(term: unknown, mode: unknown, sample: Sample): boolean {
  return termInHaystack(term, mode, haystackOf(sample));
}

export function ruleMatches(rule: TrackerRule, sample: Sample): boolean {
  return rule.enabled === 1 && termMatches(rule.term, rule.match_mode, sample);
}

const positionOf = (rule: TrackerRule) => (Number.isFinite(rule.position) ? rule.position : 0);

export function compareRules(a: TrackerRule, b: TrackerRule): number {
  return positionOf(a) - positionOf(b) || collator.compare(text(a.id), text(b.id));
}

const inOrder = (rules: readonly TrackerRule[]) => [...rules].sort(compareRules);

/** Every enabled rule whose term matches, in rule order. */
export function matchingRules(rules: readonly TrackerRule[], sample: Sample): TrackerRule[] {
  const haystack = haystackOf(sample);
  return inOrder(rules).filter((r) => r.enabled === 1 && termInHaystack(r.term, r.match_mode, haystack));
}

export function firstMatchingRule(rules: readonly TrackerRule[], sample: Sample): TrackerRule | null {
  return matchingRules(rules, sample)[0] ?? null;
}

/** The rules in the order given, keeping the first rule of each project. */
export function distinctProjects(rules: readonly TrackerRule[]): TrackerRule[] {
  const seen = new Set<string>();
  return rules.filter((r) => !seen.has(r.project_id) && (seen.add(r.project_id), true));
}

const idOf = (v: string | null | undefined) => v ?? null;

export function ruleTarget(rule: TrackerRule): RuleTarget {
  return {
    project_id: rule.project_id,
    activity_id: idOf(rule.activity_id),
    task_id: idOf(rule.task_id),
    ticket_id: idOf(rule.ticket_id),
    notes: text(rule.description),
  };
}

type Targeted = Partial<Target> | Entry;

export function sameTarget(a: Targeted, b: Targeted): boolean {
  return (
    a.project_id === b.project_id &&
    idOf(a.activity_id) === idOf(b.activity_id) &&
    idOf(a.task_id) === idOf(b.task_id) &&
    idOf(a.ticket_id) === idOf(b.ticket_id)
  );
}

export function sameTargetAndNotes(a: Targeted & { notes?: string }, b: Targeted & { notes?: string }): boolean {
  return sameTarget(a, b) && (a.notes ?? '') === (b.notes ?? '');
}

/** The first enabled rule in rule order with the same target as the given rule, else the rule itself. */
export function leadRuleForTarget(rules: readonly TrackerRule[], rule: TrackerRule): TrackerRule {
  const target = ruleTarget(rule);
  return inOrder(rules).find((r) => r.enabled === 1 && sameTarget(ruleTarget(r), target)) ?? rule;
}

/** The rule's target with the lead rule's description as notes, so rules of one target start one timer. */
export function targetForRule(rules: readonly TrackerRule[], rule: TrackerRule): RuleTarget {
  return { ...ruleTarget(rule), notes: text(leadRuleForTarget(rules, rule).description) };
}

/** Whether an open application's name alone matches an enabled rule with the target. */
export function openAppsMatchTarget(
  rules: readonly TrackerRule[],
  target: Targeted,
  openApps: readonly string[] | null,
): boolean {
  if (!openApps) return false;
  const own = rules.filter((r) => r.enabled === 1 && sameTarget(ruleTarget(r), target));
  return openApps.some((app) => own.some((r) => ruleMatches(r, { app, title: '', url: '' })));
}

/**
 * Whether a declined rule is still cooling down. Forgets entries `coolDownSeconds` after they were
 * last touched and touches the declined rules that match now (updates the table).
 */
export function coolDown(table: Map<string, number>, matchingIds: readonly string[], ruleId: string, now: number): boolean {
  for (const [id, at] of table) if (at <= now - coolDownSeconds) table.delete(id);
  for (const id of matchingIds) if (table.has(id)) table.set(id, now);
  return table.has(ruleId);
}

export function isLoginWindow(item: { app_key: string }): boolean {
  return item.app_key === loginWindowKey;
}
