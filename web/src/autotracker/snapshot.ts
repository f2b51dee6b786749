// The settings the popover's watchers act on, read again on focus and on every session change.
import type { Commands } from '../native/commands';
import { SettingKeys, defaultGraceSeconds } from '../native/settings';
import type { IgnoredSuggestion, SnoozedSuggestion, TrackerRule } from '../native/types';

export interface Snapshot {
  idleMinutes: number;
  remindAt: string;
  remindUntil: string;
  remindEvery: string;
  remindDays: string;
  activityEnabled: boolean;
  trackerEnabled: boolean;
  stopNoMatch: boolean;
  minSeconds: number;
  perProject: boolean;
  parallelAllowed: boolean;
  graceSeconds: number;
  rules: TrackerRule[];
  ignored: IgnoredSuggestion[];
  snoozed: SnoozedSuggestion[];
  suggestNotify: boolean;
}

export const defaultIdleMinutes = 10;

export const emptySnapshot: Snapshot = {
  idleMinutes: defaultIdleMinutes,
  remindAt: '',
  remindUntil: '',
  remindEvery: '',
  remindDays: '',
  activityEnabled: false,
  trackerEnabled: false,
  stopNoMatch: false,
  minSeconds: 0,
  perProject: false,
  parallelAllowed: false,
  graceSeconds: defaultGraceSeconds,
  rules: [],
  ignored: [],
  snoozed: [],
  suggestNotify: true,
};

const numberOf = (text: string | null): number => (text == null || text.trim() === '' ? NaN : Number(text));

export function idleMinutesOf(text: string | null): number {
  const n = numberOf(text);
  return Number.isFinite(n) && n !== 0 ? n : defaultIdleMinutes;
}

export function minSecondsOf(text: string | null): number {
  const n = numberOf(text);
  return Number.isFinite(n) ? n : 0;
}

export function graceSecondsOf(text: string | null): number {
  if (text == null || text.trim() === '') return defaultGraceSeconds;
  const n = Number(text);
  return Number.isFinite(n) ? n : 0;
}

export type SnapshotCommands = Pick<
  Commands,
  'settingGet' | 'trackerRules' | 'readIgnored' | 'readSnoozed' | 'parallelAllowed'
>;

/** Reads every setting; a read that fails keeps that value of `previous`. */
export async function readSnapshot(commands: SnapshotCommands, previous: Snapshot = emptySnapshot): Promise<Snapshot> {
  const text = (key: string) => commands.settingGet(key).then((v) => (typeof v === 'string' ? v : null), () => undefined);
  const keys = [
    'idle_minutes',
    'remind_at',
    'remind_until',
    'remind_every',
    'remind_days',
    SettingKeys.enabled,
    SettingKeys.trackerEnabled,
    SettingKeys.trackerStopNoMatch,
    SettingKeys.trackerMinSeconds,
    SettingKeys.trackerParallel,
    SettingKeys.trackerGraceSeconds,
    SettingKeys.suggestNotify,
  ] as const;
  const [values, rules, ignored, snoozed, parallelAllowed] = await Promise.all([
    Promise.all(keys.map(text)),
    commands.trackerRules().then((r) => (Array.isArray(r) ? r : previous.rules), () => previous.rules),
    commands.readIgnored().catch(() => previous.ignored),
    commands.readSnoozed().catch(() => previous.snoozed),
    commands.parallelAllowed().catch(() => previous.parallelAllowed),
  ]);
  const [idle, at, until, every, days, enabled, tracker, stop, min, perProject, grace, notify] = values;
  const or = <T,>(v: string | null | undefined, read: (v: string | null) => T, old: T): T => (v === undefined ? old : read(v));
  const clockText = (v: string | null) => v ?? '';
  const on = (v: string | null) => v === '1';
  return {
    idleMinutes: or(idle, idleMinutesOf, previous.idleMinutes),
    remindAt: or(at, clockText, previous.remindAt),
    remindUntil: or(until, clockText, previous.remindUntil),
    remindEvery: or(every, clockText, previous.remindEvery),
    remindDays: or(days, clockText, previous.remindDays),
    activityEnabled: or(enabled, on, previous.activityEnabled),
    trackerEnabled: or(tracker, on, previous.trackerEnabled),
    stopNoMatch: or(stop, on, previous.stopNoMatch),
    minSeconds: or(min, minSecondsOf, previous.minSeconds),
    perProject: or(perProject, on, previous.perProject),
    parallelAllowed,
    graceSeconds: or(grace, graceSecondsOf, previous.graceSeconds),
    rules,
    ignored,
    snoozed,
    suggestNotify: or(notify, (v) => v !== '0', previous.suggestNotify),
  };
}
