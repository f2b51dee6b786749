// The picker answer turned into the six kinds of the picker cache.
import type { Commands } from '../native/commands';
import type { CacheKind, CacheRow } from '../native/types';
import { BadAnswerError } from './api';

type Item = Record<string, unknown>;

function list(value: unknown, what: string): Item[] {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value) || !value.every((v) => typeof v === 'object' && v !== null)) {
    throw new BadAnswerError(`The service sent ${what} that are not a list of objects.`);
  }
  return value as Item[];
}

function field(item: Item, name: string, what: string): string {
  const value = item[name];
  if (typeof value === 'string') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  throw new BadAnswerError(`The service sent ${what} without a readable ${name}.`);
}

function optionalField(item: Item, name: string, what: string): string {
  return item[name] === undefined || item[name] === null ? '' : field(item, name, what);
}

const rows = (items: Item[], what: string, label: string, sub: (item: Item) => string): CacheRow[] =>
  items.map((item) => ({ id: field(item, 'id', what), label: field(item, label, what), sub: sub(item) }));

/** The two store commands the picker writes through. */
export type PickerStore = Pick<Commands, 'cachePut' | 'setAccountAllowsParallel'>;

/** Builds every kind first, so an unreadable answer changes no kind, then replaces them in order. */
export async function storePicker(store: PickerStore, answer: Item) {
  const byProject = answer.activities_by_project;
  if (byProject !== undefined && byProject !== null && (typeof byProject !== 'object' || Array.isArray(byProject))) {
    throw new BadAnswerError('The service sent project activities that are not an object.');
  }
  const projectActivities = Object.entries((byProject ?? {}) as Record<string, unknown>).flatMap(([projectId, items]) =>
    list(items, 'project activities').map((item) => ({
      id: `${projectId}:${field(item, 'id', 'a project activity')}`,
      label: field(item, 'name', 'a project activity'),
      sub: projectId,
    })),
  );
  const kinds: [CacheKind, CacheRow[]][] = [
    ['project', rows(list(answer.projects, 'projects'), 'a project', 'name', (i) => optionalField(i, 'company', 'a project'))],
    [
      'inactive_project',
      rows(list(answer.inactive_projects, 'inactive projects'), 'a project', 'name', (i) => optionalField(i, 'company', 'a project')),
    ],
    ['activity', rows(list(answer.activities, 'activities'), 'an activity', 'name', (i) => optionalField(i, 'code', 'an activity'))],
    ['project_activity', projectActivities],
    ['task', rows(list(answer.tasks, 'tasks'), 'a task', 'title', (i) => `#${optionalField(i, 'number', 'a task')}`)],
    ['ticket', rows(list(answer.tickets, 'tickets'), 'a ticket', 'subject', (i) => `#${optionalField(i, 'number', 'a ticket')}`)],
  ];
  for (const [kind, kindRows] of kinds) await store.cachePut(kind, kindRows);
  await store.setAccountAllowsParallel(answer.parallel_timers === true);
}
