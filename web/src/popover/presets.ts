// Saved presets: finished durations with a project, an activity and notes, booked again with one
// click. The list lives in the setting "entry_presets" and here, read once when the popover loads.
import type { Commands } from '../native/commands';
import type { Entry, Preset } from '../native/types';
import { elapsedSeconds } from '../util/entry';
import type { Lookups } from './weekModel';

/** Equal presets book the same thing: notes compare without surrounding blanks. */
export function presetsEqual(a: Preset, b: Preset): boolean {
  return (
    a.project_id === b.project_id &&
    (a.activity_id ?? '') === (b.activity_id ?? '') &&
    a.notes.trim() === b.notes.trim() &&
    a.seconds === b.seconds
  );
}

export function presetOf(entry: Entry, id: string, now: number): Preset {
  return {
    id,
    project_id: entry.project_id,
    activity_id: entry.activity_id ?? null,
    notes: entry.notes ?? '',
    seconds: elapsedSeconds(entry, now),
  };
}

export interface PresetRow {
  id: string;
  label: string;
  sub: string;
  seconds: number;
}

export function presetRows(presets: Preset[], lookups: Lookups): PresetRow[] {
  return presets.map((p) => {
    const project = lookups.projects.get(p.project_id);
    const projectLabel = project?.label ?? p.project_id;
    const activity = p.activity_id ? lookups.activities.get(p.activity_id)?.label : undefined;
    const notes = p.notes.trim();
    const sub = [project?.sub, notes ? projectLabel : undefined, activity].filter(Boolean).join(' · ');
    return { id: p.id, label: notes || projectLabel, sub, seconds: p.seconds };
  });
}

type PresetCommands = Pick<Commands, 'readPresets' | 'writePresets' | 'entrySave'>;

export interface PresetDeps {
  commands: PresetCommands;
  now(): number;
  newId(): string;
  /** After a preset was booked: the popover's `reloadRunning` and `syncAndReload`. */
  afterBooking(): Promise<void>;
}

export class PresetList {
  presets: Preset[] = [];
  private listeners = new Set<(presets: Preset[]) => void>();

  constructor(private readonly deps: PresetDeps) {}

  subscribe(listener: (presets: Preset[]) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  async load(): Promise<void> {
    this.replace(await this.deps.commands.readPresets());
  }

  /** Whether a finished entry saved now would equal a preset already in the list. */
  has(entry: Entry): boolean {
    const candidate = presetOf(entry, '', this.deps.now());
    return this.presets.some((p) => presetsEqual(p, candidate));
  }

  save(entry: Entry): void {
    const candidate = presetOf(entry, this.deps.newId(), this.deps.now());
    if (this.presets.some((p) => presetsEqual(p, candidate))) return;
    this.store([...this.presets, candidate]);
  }

  remove(id: string): void {
    this.store(this.presets.filter((p) => p.id !== id));
  }

  /** Books the preset's duration on `day` as a finished entry. */
  async use(id: string, day: string): Promise<void> {
    const preset = this.presets.find((p) => p.id === id);
    if (!preset) return;
    await this.deps.commands.entrySave({
      id: this.deps.newId(),
      project_id: preset.project_id,
      activity_id: preset.activity_id,
      task_id: null,
      ticket_id: null,
      spent_on: day,
      seconds: preset.seconds,
      notes: preset.notes,
      started_at: null,
      ended_at: null,
    });
    await this.deps.afterBooking();
  }

  private store(list: Preset[]): void {
    this.replace(list);
    void this.deps.commands.writePresets(list).catch(() => undefined);
  }

  private replace(list: Preset[]): void {
    this.presets = list;
    for (const listener of this.listeners) listener(list);
  }
}
