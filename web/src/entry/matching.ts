// Picker filtering and grouping: a fuzzy in-order filter, projects grouped by company, activities.
import type { ActivityOption } from '../native/picker';
import type { CacheRow } from '../native/types';

/** A project row of the picker cache: `label` is the project's name, `sub` its company (may be ""). */
export type Project = CacheRow;

export interface PickerItem {
  id: string;
  label: string;
}

export interface PickerGroup {
  key: string;
  header?: string;
  items: PickerItem[];
}

/** Every character of the query occurs in the text in order, case ignored; "" matches all. */
export function fuzzyMatch(query: string, text: string): boolean {
  const q = query.toLowerCase();
  const t = text.toLowerCase();
  let from = 0;
  for (const ch of q) {
    const at = t.indexOf(ch, from);
    if (at < 0) return false;
    from = at + ch.length;
  }
  return true;
}

export interface Company {
  name: string; // "" for the projects without a company
  projects: Project[];
}

const byLocale = (a: string, b: string) => a.localeCompare(b);

/** Companies in locale order with the company-less projects last; projects by name within each. */
export function groupByCompany(projects: Project[]): Company[] {
  const companies = new Map<string, Project[]>();
  for (const p of projects) {
    const list = companies.get(p.sub) ?? [];
    list.push(p);
    companies.set(p.sub, list);
  }
  const names = [...companies.keys()].filter((n) => n !== '').sort(byLocale);
  if (companies.has('')) names.push('');
  return names.map((name) => ({
    name,
    projects: [...companies.get(name)!].sort((a, b) => byLocale(a.label, b.label)),
  }));
}

export function projectGroups(projects: Project[], query: string): PickerGroup[] {
  const kept = query === '' ? projects : projects.filter((p) => fuzzyMatch(query, `${p.sub} ${p.label}`));
  return groupByCompany(kept).map((c) => ({
    key: c.name === '' ? ' none' : c.name,
    ...(c.name === '' ? {} : { header: c.name }),
    items: c.projects.map((p) => ({ id: p.id, label: p.label })),
  }));
}

export function activityGroups(options: ActivityOption[], query: string): PickerGroup[] {
  const kept = query === '' ? options : options.filter((o) => fuzzyMatch(query, o.name));
  if (kept.length === 0) return [];
  return [{ key: 'all', items: kept.map((o) => ({ id: o.id, label: o.name })) }];
}

/** The next enabled field from `index` forward (or backward), or null. */
export function nextFocusable(fields: { disabled?: boolean }[], index: number, backwards: boolean): number | null {
  if (index < 0) return null;
  const step = backwards ? -1 : 1;
  for (let i = index + step; i >= 0 && i < fields.length; i += step) {
    if (!fields[i].disabled) return i;
  }
  return null;
}
