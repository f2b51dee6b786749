// The popover's timers and every entry write the user makes: start, resume, stop, merge, the entry
// form's saves, delete and undo, the tray title and the day rollover. No view code: the clock, the
// store commands and the synchronisation step are injected.
import { errorText } from '../native/bridge';
import type { Commands } from '../native/commands';
import type { Entry, Target } from '../native/types';
import { emptyTarget } from '../native/types';
import type { FormResult, InitialValues } from '../shell/entryChannel';
import { elapsedSeconds, isRunning } from '../util/entry';
import { AutotrackerBook } from './autotrackerBook';
import { trayTitle, type TrayTitle } from './trayTitle';

export type PopoverCommands = Pick<
  Commands,
  | 'entrySave'
  | 'entriesForDay'
  | 'entryRunning'
  | 'entriesRunning'
  | 'entryLastEnded'
  | 'parallelAllowed'
  | 'trayText'
  | 'showEntryForm'
  | 'hideEntryForm'
  | 'takeEntryLink'
  | 'settingGet'
  | 'settingSet'
>;

export interface PopoverDeps {
  commands: PopoverCommands;
  /** Unix seconds. */
  now(): number;
  today(): string;
  newId(): string;
  /** One synchronisation pass with its view; null when nobody is signed in. */
  syncStatus(): Promise<unknown | null>;
  /** Nobody is signed in any more. */
  onSignedOut(): void;
  /** A start clears the idle prompt's kept flag. */
  clearIdleKept?(): void;
}

export interface OpenForm {
  day: string;
  entry: Entry | null;
  seed: InitialValues | null;
}

export type UndoRecord =
  | { kind: 'edit'; id: string; day: string; before: EditValues }
  | { kind: 'delete'; entry: Entry };

export interface EditValues {
  project_id: string;
  activity_id: string | null;
  notes: string;
  seconds: number;
}

export interface TimerState {
  primary: Entry | null;
  parallel: Entry[];
  lastEnded: Entry | null;
  remembered: Target;
  error: string | null;
  now: number;
  today: string;
  selectedDay: string;
  weekAnchor: string;
  openForm: OpenForm | null;
  undo: UndoRecord | null;
  reloads: number;
  sync: unknown | null;
}

const targetOf = (e: Entry | Target): Target => ({
  project_id: e.project_id ?? null,
  activity_id: e.activity_id ?? null,
  task_id: e.task_id ?? null,
  ticket_id: e.ticket_id ?? null,
});

const sameTarget = (e: Entry, t: Target, notes: string) => {
  const a = targetOf(e);
  return (
    a.project_id === t.project_id &&
    a.activity_id === t.activity_id &&
    a.task_id === t.task_id &&
    a.ticket_id === t.ticket_id &&
    (e.notes ?? '') === notes
  );
};

const byId = (a: Entry, b: Entry) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);

/** The entry with new values; a running entry's start moves so its clock shows the new total. */
export function applyEdit(entry: Entry, values: EditValues, now: number): Entry {
  return {
    ...entry,
    ...values,
    started_at: isRunning(entry) ? now - values.seconds : entry.started_at,
    updated_at: now,
  };
}

/** A deleted entry brought back under a new id, so it goes out as a new entry. */
export function reviveDeleted(entry: Entry, id: string, now: number): Entry {
  return { ...entry, id, server_id: null, deleted: 0, updated_at: now };
}

/** The JSON text handed to `show_entry_form`. */
export function formPayload(form: OpenForm, today: string, now: number): string {
  const { day, entry, seed } = form;
  const initial = entry
    ? {
        project_id: entry.project_id,
        activity_id: entry.activity_id ?? null,
        notes: entry.notes ?? '',
        seconds: elapsedSeconds(entry, now),
      }
    : seed;
  return JSON.stringify({ day, isToday: !seed && day === today, initial: initial ?? null });
}

/** The deep-link hand-over text as the form's seed and day; null when it is not a JSON object. */
export function parseEntryLink(text: string): { day: string; seed: InitialValues } | null {
  let link: unknown;
  try {
    link = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof link !== 'object' || link === null) return null;
  const l = link as Record<string, unknown>;
  if (typeof l.day !== 'string') return null;
  const seed: InitialValues = {};
  if (typeof l.project_id === 'string') seed.project_id = l.project_id;
  if (typeof l.activity_id === 'string') seed.activity_id = l.activity_id;
  if (typeof l.notes === 'string') seed.notes = l.notes;
  if (typeof l.seconds === 'number' && Number.isFinite(l.seconds)) seed.seconds = l.seconds;
  return { day: l.day, seed };
}

export class TimerController {
  readonly book: AutotrackerBook;
  state: TimerState;
  private listeners = new Set<(state: TimerState) => void>();
  private lastTray: string | null = null;

  constructor(private readonly deps: PopoverDeps) {
    const today = deps.today();
    this.book = new AutotrackerBook(deps.commands);
    this.state = {
      primary: null,
      parallel: [],
      lastEnded: null,
      remembered: emptyTarget,
      error: null,
      now: deps.now(),
      today,
      selectedDay: today,
      weekAnchor: today,
      openForm: null,
      undo: null,
      reloads: 0,
      sync: null,
    };
  }

  subscribe(listener: (state: TimerState) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private set(change: Partial<TimerState>): void {
    this.state = { ...this.state, ...change };
    for (const l of this.listeners) l(this.state);
    this.sendTray(false);
  }

  get shown(): Entry | null {
    return this.state.primary ?? this.state.parallel[0] ?? null;
  }

  trayTitle(): TrayTitle {
    return trayTitle(this.shown, this.state.lastEnded, this.state.now, this.state.today);
  }

  private sendTray(always: boolean): void {
    const title = this.trayTitle();
    const key = JSON.stringify(title);
    if (!always && key === this.lastTray) return;
    this.lastTray = key;
    this.deps.commands.trayText(title.text, title.running).catch(() => undefined);
  }

  /** Once a second: the clock moves while a timer shows, and the tray title follows. */
  tick(): void {
    if (!this.shown) return;
    this.state = { ...this.state, now: this.deps.now() };
    for (const l of this.listeners) l(this.state);
    this.sendTray(true);
  }

  /** Once a minute: a new day moves the selection and the week along when they were on the old one. */
  rollover(): void {
    const day = this.deps.today();
    const { today, selectedDay, weekAnchor } = this.state;
    if (day === today) return;
    this.set({
      today: day,
      selectedDay: selectedDay === today ? day : selectedDay,
      weekAnchor: weekAnchor === today ? day : weekAnchor,
    });
  }

  /** The first steps of loading the page: the running timer, the last finished entry, the book. */
  async load(): Promise<void> {
    const { commands } = this.deps;
    const [primary, lastEnded] = await Promise.all([
      commands.entryRunning().catch(() => null),
      commands.entryLastEnded().catch(() => null),
      this.book.load(),
    ]);
    this.set({
      primary,
      lastEnded,
      remembered: primary ? targetOf(primary) : emptyTarget,
      now: this.deps.now(),
    });
  }

  async parallelMode(): Promise<boolean> {
    const { commands } = this.deps;
    if (!(await commands.parallelAllowed().catch(() => false))) return false;
    return (await commands.entryRunning().catch(() => null)) != null;
  }

  /** Starts a new timer; `at` (default now) lets a hand-over start it where the previous one ended. */
  async startTimer(target: Target, notes?: string, parallel?: boolean, at?: number): Promise<string | null> {
    if (!target.project_id) return null;
    const par = parallel ?? (await this.parallelMode());
    const now = at ?? this.deps.now();
    const entry: Entry = {
      id: this.deps.newId(),
      ...targetOf(target),
      project_id: target.project_id,
      spent_on: this.deps.today(),
      started_at: now,
      ended_at: null,
      parallel: par ? 1 : 0,
      notes: notes ?? '',
    };
    return this.saveStarted(entry, par, now);
  }

  private async saveStarted(entry: Entry, par: boolean, now: number): Promise<string | null> {
    const { commands } = this.deps;
    try {
      await commands.entrySave(entry);
    } catch (error) {
      const primary = await commands.entryRunning().catch(() => this.state.primary);
      this.set({ error: errorText(error), primary });
      return null;
    }
    this.set({
      ...(par ? { parallel: [...this.state.parallel, entry] } : { primary: entry }),
      error: null,
      now,
    });
    this.deps.clearIdleKept?.();
    await this.reloadRunning();
    await this.syncAndReload();
    return entry.id;
  }

  async resumableEntries(day: string, target: Target, notes: string): Promise<Entry[]> {
    const list = await this.deps.commands.entriesForDay(day).catch(() => [] as Entry[]);
    return list
      .filter(
        (e) =>
          e.started_at != null && e.ended_at != null && e.locked !== 1 && !e.conflict && sameTarget(e, target, notes),
      )
      .sort(byId);
  }

  async startOrResume(
    target: Target,
    notes?: string,
    parallel?: boolean,
    entryId?: string,
    at?: number,
  ): Promise<string | null> {
    if (!target.project_id) return null;
    const wanted = targetOf(target);
    const text = notes ?? '';
    const par = parallel ?? (await this.parallelMode());
    const day = this.deps.today();
    let candidate: Entry | undefined;
    if (entryId) {
      const list = await this.deps.commands.entriesForDay(day).catch(() => [] as Entry[]);
      candidate = list.find((e) => e.id === entryId && e.locked !== 1 && !e.conflict && !isRunning(e));
    }
    candidate ??= (await this.resumableEntries(day, wanted, text)).find((e) => par || e.parallel !== 1);
    if (!candidate) return this.startTimer(target, notes, par, at);
    const now = at ?? this.deps.now();
    const resumed: Entry = {
      ...candidate,
      started_at: now - Math.max(0, candidate.seconds ?? 0),
      ended_at: null,
      parallel: candidate.parallel === 1 || par ? 1 : 0,
      updated_at: now,
    };
    return this.saveStarted(resumed, resumed.parallel === 1, now);
  }

  async resumeEntry(entry: Entry): Promise<void> {
    const par = await this.parallelMode();
    if (this.state.primary && !par) await this.stopTimer(undefined, this.state.primary);
    await this.startOrResume(targetOf(entry), entry.notes ?? '', par, entry.id);
  }

  async stopTimer(end?: number, entry?: Entry): Promise<void> {
    const e = entry ?? this.state.primary;
    if (!e || e.started_at == null) return;
    const started = e.started_at;
    const book = this.book.state;
    const cap = e.id === book.runningId && book.overlapId ? book.overlapAt : null;
    const until = Math.min(end ?? this.deps.now(), cap ?? Infinity);
    const stopAt = Math.max(started, until);
    const { commands } = this.deps;
    try {
      const stopped: Entry = { ...e, ended_at: stopAt, seconds: stopAt - started, dirty: 1 };
      await commands.entrySave(stopped);
      this.set({
        parallel: this.state.parallel.filter((p) => p.id !== e.id),
        primary: this.state.primary?.id === e.id ? null : this.state.primary,
      });
      const tracked = this.book.tracks(e.id);
      await this.settleBook(e);
      const merged = tracked ? await this.mergeIntoEarlier(stopped) : null;
      this.set({ lastEnded: merged ?? stopped, error: null });
      await this.reloadRunning();
      await this.syncAndReload();
    } catch (error) {
      this.set({ error: errorText(error) });
    }
  }

  /** The autotracker's bookkeeping after one of its entries stopped. */
  private async settleBook(stopped: Entry): Promise<void> {
    const { runningId, overlapId, parallelIds } = this.book.state;
    const { commands } = this.deps;
    if (stopped.id === runningId) {
      if (!overlapId) return this.book.update({ runningId: null });
      await this.book.update({ runningId: null, overlapId: null, overlapAt: null });
      const running = await commands.entriesRunning().catch(() => [] as Entry[]);
      const overlap = running.find((r) => r.id === overlapId);
      if (!overlap) return;
      if (stopped.parallel !== 1 && !(await commands.parallelAllowed().catch(() => false))) {
        const promoted: Entry = { ...overlap, parallel: 0, updated_at: this.deps.now() };
        await commands.entrySave(promoted);
        this.set({ primary: promoted, parallel: this.state.parallel.filter((p) => p.id !== overlap.id) });
      }
      await this.book.update({ runningId: overlap.id });
    } else if (stopped.id === overlapId) {
      await this.book.update({ overlapId: null, overlapAt: null });
    } else if (parallelIds.includes(stopped.id)) {
      await this.book.update({ parallelIds: parallelIds.filter((id) => id !== stopped.id) });
    }
  }

  async mergeIntoEarlier(stopped: Entry): Promise<Entry | null> {
    const earlier = (await this.resumableEntries(stopped.spent_on, targetOf(stopped), stopped.notes ?? '')).find(
      (e) => e.id !== stopped.id,
    );
    if (!earlier) return null;
    const now = this.deps.now();
    const merged: Entry = { ...earlier, seconds: (earlier.seconds ?? 0) + (stopped.seconds ?? 0), updated_at: now };
    await this.deps.commands.entrySave(merged);
    await this.deps.commands.entrySave({ ...stopped, deleted: 1, updated_at: now });
    return merged;
  }

  async runningNow(): Promise<{ primary: Entry | null; parallel: Entry[] }> {
    try {
      const running = await this.deps.commands.entriesRunning();
      return { primary: running.find((e) => e.parallel !== 1) ?? null, parallel: running.filter((e) => e.parallel === 1) };
    } catch {
      return { primary: this.state.primary, parallel: this.state.parallel };
    }
  }

  async reloadRunning(): Promise<void> {
    const { commands } = this.deps;
    const [running, last] = await Promise.allSettled([commands.entriesRunning(), commands.entryLastEnded()]);
    const change: Partial<TimerState> = { reloads: this.state.reloads + 1 };
    if (running.status === 'fulfilled') {
      change.primary = running.value.find((e) => e.parallel !== 1) ?? null;
      change.parallel = running.value.filter((e) => e.parallel === 1);
    }
    if (last.status === 'fulfilled') change.lastEnded = last.value;
    this.set(change);
  }

  async syncAndReload(): Promise<void> {
    let view: unknown | null;
    try {
      view = await this.deps.syncStatus();
    } catch {
      return;
    }
    if (view == null) {
      this.deps.onSignedOut();
      return;
    }
    this.set({ sync: view });
    await this.reloadRunning();
  }

  /** A failure of a write made on the popover's behalf shows in its error line. */
  showError(text: string): void {
    this.set({ error: text });
  }

  /** Nobody is signed in: the sync view returns to its start. */
  resetSync(): void {
    this.set({ sync: null });
  }

  /** Opens (or with null closes) the entry form beside the popover. */
  setOpenForm(form: OpenForm | null): void {
    this.set({ openForm: form });
    const { commands } = this.deps;
    const shown = form
      ? commands.showEntryForm(formPayload(form, this.deps.today(), this.deps.now()))
      : commands.hideEntryForm();
    shown.catch(() => undefined);
  }

  async saveFromForm(input: FormResult): Promise<void> {
    const form = this.state.openForm;
    if (!form) return;
    const { commands } = this.deps;
    const now = this.deps.now();
    if (form.entry) {
      const entry = form.entry;
      const seconds = input.seconds ?? entry.seconds ?? 0;
      this.set({
        undo: {
          kind: 'edit',
          id: entry.id,
          day: entry.spent_on,
          before: {
            project_id: entry.project_id,
            activity_id: entry.activity_id ?? null,
            notes: entry.notes ?? '',
            seconds: elapsedSeconds(entry, now),
          },
        },
      });
      await commands.entrySave(
        applyEdit(entry, { project_id: input.project_id, activity_id: input.activity_id, notes: input.notes, seconds }, now),
      );
    } else if (input.seconds == null) {
      const par = await this.parallelMode();
      if (!par) {
        const running = await commands.entryRunning().catch(() => null);
        if (running) await this.stopTimer(undefined, running);
      }
      const target: Target = { ...emptyTarget, project_id: input.project_id, activity_id: input.activity_id };
      await this.startTimer(target, input.notes, par);
    } else {
      await commands.entrySave({
        id: this.deps.newId(),
        project_id: input.project_id,
        activity_id: input.activity_id,
        task_id: null,
        ticket_id: null,
        spent_on: form.day,
        seconds: input.seconds,
        notes: input.notes,
        started_at: null,
        ended_at: null,
      });
    }
    await this.reloadRunning();
    await this.syncAndReload();
  }

  async deleteEntry(entry: Entry): Promise<void> {
    this.set({ undo: { kind: 'delete', entry } });
    await this.deps.commands.entrySave({ ...entry, deleted: 1, updated_at: this.deps.now() });
    await this.reloadRunning();
    await this.syncAndReload();
  }

  async undoLast(): Promise<void> {
    const record = this.state.undo;
    if (!record) return;
    this.set({ undo: null });
    const { commands } = this.deps;
    const now = this.deps.now();
    if (record.kind === 'delete') {
      await commands.entrySave(reviveDeleted(record.entry, this.deps.newId(), now));
    } else {
      const list = await commands.entriesForDay(record.day).catch(() => [] as Entry[]);
      const entry = list.find((e) => e.id === record.id);
      if (!entry || entry.deleted === 1 || entry.locked === 1) return;
      await commands.entrySave(applyEdit(entry, record.before, now));
    }
    await this.reloadRunning();
    await this.syncAndReload();
  }

  /** The start/stop hotkey: stops the primary timer, else starts the remembered target. */
  async hotkey(): Promise<void> {
    if (this.state.primary) await this.stopTimer();
    else await this.startTimer(this.state.remembered, '');
  }

  /** The tray's stop square. */
  async trayStop(): Promise<void> {
    const shown = this.shown;
    if (shown) await this.stopTimer(undefined, shown);
  }

  /** A deep link waiting for the popover opens the form with its values. */
  async takeEntryLink(): Promise<void> {
    const text = await this.deps.commands.takeEntryLink().catch(() => null);
    if (typeof text !== 'string') return;
    const link = parseEntryLink(text);
    if (!link) return;
    this.set({ selectedDay: link.day, weekAnchor: link.day });
    this.setOpenForm({ day: link.day, entry: null, seed: link.seed });
  }

  selectDay(day: string, anchor = this.state.weekAnchor): void {
    this.set({ selectedDay: day, weekAnchor: anchor });
  }
}
