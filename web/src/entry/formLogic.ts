// The entry form's rules without the view: opening values, validation, the result and the labels.
import type { CacheRow } from '../native/types';
import type { FormResult, InitialValues } from '../shell/entryChannel';
import { formatHours, parseDuration } from '../util/duration';

export interface FormValues {
  project: CacheRow | null;
  activityId: string | null;
  notes: string;
  time: string;
}

export const messages = {
  pickProject: 'Pick a project.',
  badTime: 'That doesn’t look like a time — try 1.5 or 1:30.',
  enterTime: 'Enter a time.',
  notToday: 'Enter a time — you can’t start a running timer on a different day.',
} as const;

/** The values a form opens with; the project may come from the inactive list. */
export function openingValues(
  initial: InitialValues | null,
  projects: CacheRow[],
  inactive: CacheRow[],
): FormValues {
  const id = initial?.project_id;
  const project = id == null ? null : (projects.find((p) => p.id === id) ?? inactive.find((p) => p.id === id) ?? null);
  return {
    project,
    activityId: initial?.activity_id ?? null,
    notes: initial?.notes ?? '',
    time: typeof initial?.seconds === 'number' ? formatHours(initial.seconds) : '',
  };
}

/** The error to show, or the result to hand over. A blank time hands over null seconds. */
export function checkSave(
  values: FormValues,
  prefilled: boolean,
  isToday: boolean,
): { error: string } | { result: FormResult } {
  if (!values.project) return { error: messages.pickProject };
  const blank = values.time.trim() === '';
  const seconds = blank ? null : parseDuration(values.time);
  if (!blank && seconds === null) return { error: messages.badTime };
  if (blank && prefilled) return { error: messages.enterTime };
  if (blank && !isToday) return { error: messages.notToday };
  return {
    result: { project_id: values.project.id, activity_id: values.activityId, notes: values.notes, seconds },
  };
}

/** "Company · Project", or the name alone. */
export function projectShownValue(project: CacheRow | null): string {
  if (!project) return '';
  return project.sub ? `${project.sub} · ${project.label}` : project.label;
}

export function formLabels(prefilled: boolean, isToday: boolean, time: string, saving: boolean) {
  const startsTimer = !prefilled && isToday;
  return {
    heading: prefilled ? 'Edit Time Entry' : 'New Time Entry',
    timeLabel: startsTimer ? 'Time (blank starts a timer)' : 'Time',
    timePlaceholder: startsTimer ? '0.00' : '1.5',
    mainButton: saving ? 'Saving…' : prefilled || time.trim() !== '' ? 'Save' : 'Start',
  };
}

export function activityPlaceholder(hasProject: boolean, loading: boolean): string {
  if (!hasProject) return 'Choose a project first';
  return loading ? 'Loading…' : 'Activity';
}
