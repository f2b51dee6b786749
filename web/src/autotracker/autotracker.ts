// The autotracker: follows the activity blocks in front, matches them against the tracking rules,
// and starts, proposes, hands over or stops timers. Every action that changes timers runs through
// one queue and reads the running timers from the store before it decides.
import type { Commands } from '../native/commands';
import type { Block, Entry, Target, TrackerRule } from '../native/types';
import type { AutotrackerBook } from '../popover/autotrackerBook';
import { autostartBubble, postBubble } from '../tracker/bubbles';
import {
  coolDown,
  distinctProjects,
  matchingRules,
  openAppsMatchTarget,
  sameTargetAndNotes,
  targetForRule,
  type RuleTarget,
} from '../tracker/matching';
import { dayBounds } from '../util/calendar';
import { elapsedSeconds } from '../util/entry';
import type { Cancel, Clock } from './clock';
import { ActionQueue } from './queue';
import type { Snapshot } from './snapshot';

/** The popover's timer operations the autotracker and the idle prompt use. */
export interface TimerOps {
  readonly book: AutotrackerBook;
  readonly state: { primary: Entry | null };
  startTimer(target: Target, notes?: string, parallel?: boolean): Promise<string | null>;
  startOrResume(target: Target, notes?: string, parallel?: boolean, entryId?: string, at?: number): Promise<string | null>;
  stopTimer(end?: number, entry?: Entry): Promise<void>;
  runningNow(): Promise<{ primary: Entry | null; parallel: Entry[] }>;
  reloadRunning(): Promise<void>;
  syncAndReload(): Promise<void>;
  showError(text: string): void;
}

export type TrackerCommands = Pick<
  Commands,
  'activityCurrent' | 'activityOpenApps' | 'postBubble' | 'allProjects' | 'entrySave' | 'entriesRunning'
>;

export interface AutotrackerDeps {
  timers: TimerOps;
  commands: TrackerCommands;
  clock: Clock;
  snapshot(): Snapshot;
  signedIn(): boolean;
  today(): string;
  newId(): string;
  /** Runs after a block that matches no rule. */
  suggestionCheck(): void;
}

const text = (v: unknown) => (typeof v === 'string' ? v : '');

export class Autotracker {
  readonly queue = new ActionQueue();
  /** Declined rules: rule id → Unix seconds of its last match. */
  readonly declined = new Map<string, number>();
  proposal: TrackerRule | null = null;
  private posted: string | null = null;
  private grace: { deadline: number; cancel: Cancel } | null = null;
  private wait: Cancel | null = null;

  constructor(private readonly d: AutotrackerDeps) {}

  private get book(): AutotrackerBook {
    return this.d.timers.book;
  }

  get gracePending(): boolean {
    return this.grace != null;
  }

  /** The reaction to one activity block; `afterWait` marks the call after the minimum-time wait. */
  onActivityBlock(block: Block | null, afterWait = false): void {
    if (!afterWait) this.cancelWait();
    const snap = this.d.snapshot();
    if (!block || typeof block !== 'object' || !this.d.signedIn() || !snap.trackerEnabled) return;
    const sample = { app: text(block.app), title: text(block.title), url: text(block.url) };
    const matches = matchingRules(snap.rules, sample);
    const first = matches[0] ?? null;
    const declined = coolDown(this.declined, matches.map((r) => r.id), first?.id ?? '', this.d.clock.now());
    if (!first) {
      if (snap.stopNoMatch) void this.queue.run(() => this.stopIfNothingMatches());
      this.withdraw();
      this.d.suggestionCheck();
      return;
    }
    if (!this.book.state.overlapId) this.cancelGrace();
    if (snap.minSeconds > 0 && !afterWait) {
      this.wait = this.d.clock.after(snap.minSeconds * 1000, () => {
        this.wait = null;
        void this.d.commands.activityCurrent().then(
          (current) => current && this.onActivityBlock(current, true),
          () => undefined,
        );
      });
      return;
    }
    const primary = this.d.timers.state.primary;
    if (primary && primary.id !== this.book.state.runningId && first.when_running === 0) return;
    const further = snap.perProject && snap.parallelAllowed ? distinctProjects(matches).slice(1) : [];
    if (first.auto_start === 1) {
      void this.queue.run(() => this.autostart(first, further));
      return;
    }
    if (!declined) this.propose(first);
  }

  cancelWait(): void {
    this.wait?.();
    this.wait = null;
  }

  private propose(rule: TrackerRule): void {
    if (this.proposal?.id !== rule.id) this.posted = null;
    this.proposal = rule;
    void this.postProposal();
  }

  private withdraw(): void {
    this.proposal = null;
    this.posted = null;
  }

  /** Posts the proposal's bubble when it or the project names changed since it was last posted. */
  async postProposal(): Promise<void> {
    const rule = this.proposal;
    if (!rule) return;
    const projects = await this.d.commands.allProjects().catch(() => []);
    if (this.proposal !== rule) return;
    const name = projects.find((p) => p.id === rule.project_id)?.label || rule.project_id;
    const bubble = autostartBubble(name, text(rule.term));
    const key = JSON.stringify(bubble);
    if (key === this.posted) return;
    this.posted = key;
    await postBubble(this.d.commands, bubble);
  }

  /** The "autostart" bubble closed; an answer to a withdrawn proposal changes nothing. */
  answerProposal(action: string | null): Promise<void> {
    const rule = this.proposal;
    if (!rule) return Promise.resolve();
    this.withdraw();
    if (action === 'start') return this.queue.run(() => this.autostart(rule, []));
    this.declined.set(rule.id, this.d.clock.now());
    return Promise.resolve();
  }

  private async running(): Promise<Entry[]> {
    const { primary, parallel } = await this.d.timers.runningNow();
    return [...(primary ? [primary] : []), ...parallel];
  }

  /** Stops the entry as the store has it now, unless something else stopped it meanwhile. */
  private async stop(entry: Entry, end?: number): Promise<void> {
    const running = await this.d.commands.entriesRunning().catch(() => null);
    const fresh = running ? running.find((e) => e.id === entry.id) : entry;
    if (fresh) await this.d.timers.stopTimer(end, fresh);
  }

  /**
   * Ends the autotracker's timers that began before today's midnight at that midnight, each
   * continuing as a new entry of today, so a hand-over after midnight keeps each day's seconds on
   * its own day.
   */
  private async rollOver(): Promise<void> {
    const today = this.d.today();
    const [midnight] = dayBounds(today);
    const old = (await this.running()).filter(
      (e) => this.book.tracks(e.id) && e.spent_on < today && e.started_at != null && e.started_at < midnight,
    );
    if (old.length === 0) return;
    const { commands } = this.d;
    const renamed = new Map<string, string>();
    for (const e of old) {
      const started = e.started_at as number;
      await commands.entrySave({ ...e, ended_at: midnight, seconds: midnight - started, dirty: 1, updated_at: this.d.clock.now() });
      const next: Entry = {
        id: this.d.newId(),
        project_id: e.project_id,
        activity_id: e.activity_id ?? null,
        task_id: e.task_id ?? null,
        ticket_id: e.ticket_id ?? null,
        notes: e.notes ?? '',
        spent_on: today,
        started_at: midnight,
        ended_at: null,
        parallel: e.parallel ?? 0,
      };
      await commands.entrySave(next);
      renamed.set(e.id, next.id);
    }
    const rename = (id: string | null) => (id && renamed.get(id)) || id;
    const b = this.book.state;
    await this.book.update({
      runningId: rename(b.runningId),
      overlapId: rename(b.overlapId),
      parallelIds: b.parallelIds.map((id) => rename(id) as string),
    });
    await this.d.timers.reloadRunning();
  }

  /** Starts or hands over the autotracker's timer for the rule, then follows the further rules. */
  async autostart(rule: TrackerRule, further: TrackerRule[]): Promise<void> {
    this.withdraw();
    await this.rollOver();
    const { timers } = this.d;
    const snap = this.d.snapshot();
    const wanted = targetForRule(snap.rules, rule);
    const { primary, parallel } = await timers.runningNow();
    const all = [...(primary ? [primary] : []), ...parallel];
    const book = this.book.state;
    const main = all.find((e) => e.id === book.runningId) ?? null;
    const overlap = all.find((e) => e.id === book.overlapId) ?? null;
    if (book.overlapId && !overlap) await this.book.update({ overlapId: null, overlapAt: null });
    const overlapAt = overlap ? this.book.state.overlapAt : null;
    const current = main ?? primary;
    const now = () => this.d.clock.now();
    const overlapStart = () => (overlap && overlapAt != null ? overlapAt : now());

    if (current && sameTargetAndNotes(current, wanted)) {
      this.cancelGrace();
      if (overlap) await this.stop(overlap);
      if (overlap && current === main && overlapAt != null) await this.cutOverlap(current, overlapAt);
    } else if (overlap && sameTargetAndNotes(overlap, wanted)) {
      this.armGrace();
    } else {
      const other = all.find((e) => sameTargetAndNotes(e, wanted));
      if (other) {
        if (this.book.state.parallelIds.includes(other.id)) {
          await this.book.update({ parallelIds: this.book.state.parallelIds.filter((id) => id !== other.id) });
          if (main && rule.when_running === 0) {
            const start = overlapStart();
            if (overlap) await this.stop(overlap);
            await this.book.update({ overlapId: other.id, overlapAt: start });
            this.armGrace();
          } else {
            this.cancelGrace();
            if (overlap) await this.stop(overlap);
            if (main) await this.stop(main);
            await this.book.update({ runningId: other.id });
          }
        }
      } else if (main && rule.when_running === 0) {
        const start = overlapStart();
        if (overlap) await this.stop(overlap);
        const id = await timers.startOrResume(wanted, wanted.notes, true, undefined, start);
        await this.book.update(id ? { overlapId: id, overlapAt: start } : { overlapId: null, overlapAt: null });
        if (id) this.armGrace();
      } else {
        if (current && rule.when_running === 0) return;
        this.cancelGrace();
        // One moment for the whole hand-over: the new timer begins where the stopped ones end.
        const at = now();
        if (overlap) await this.stop(overlap, at);
        if (current) await this.stop(current, at);
        const id = await timers.startOrResume(wanted, wanted.notes, undefined, undefined, at);
        await this.book.update({ runningId: id });
      }
    }
    await this.followExtras(further);
  }

  /** Removes the overlap's stretch from the main timer: its start moves later by the overlap's length. */
  private async cutOverlap(main: Entry, overlapAt: number): Promise<void> {
    const fresh = (await this.d.commands.entriesRunning().catch(() => [] as Entry[])).find((e) => e.id === main.id);
    if (!fresh) return;
    const now = this.d.clock.now();
    const seconds = Math.max(0, elapsedSeconds(fresh, now) - Math.max(0, now - overlapAt));
    await this.d.commands.entrySave({ ...fresh, seconds, started_at: now - seconds, updated_at: now });
    await this.d.timers.reloadRunning();
    await this.d.timers.syncAndReload();
  }

  /** Keeps, stops and starts the autotracker's parallel timers so they serve exactly the further rules. */
  async followExtras(further: TrackerRule[], end?: number): Promise<void> {
    const rules = this.d.snapshot().rules;
    const wanted: RuleTarget[] = further.map((r) => targetForRule(rules, r));
    const running = await this.running();
    const ids = this.book.state.parallelIds;
    const kept: string[] = [];
    for (const e of running) {
      if (!ids.includes(e.id)) continue;
      if (wanted.some((w) => sameTargetAndNotes(e, w))) kept.push(e.id);
      else await this.stop(e, end);
    }
    const serving: (Entry | RuleTarget)[] = [...running];
    const started: string[] = [];
    for (const w of wanted) {
      if (serving.some((e) => sameTargetAndNotes(e, w))) continue;
      const id = await this.d.timers.startOrResume(w, w.notes, true);
      if (!id) continue;
      started.push(id);
      serving.push(w);
    }
    await this.book.update({ parallelIds: [...kept, ...started] });
  }

  /** Arms the grace period for the autotracker's timers unless an application of theirs is still open. */
  async stopIfNothingMatches(): Promise<void> {
    await this.rollOver();
    const running = await this.running();
    const book = this.book.state;
    const main = running.find((e) => e.id === book.runningId) ?? null;
    if (!main && book.parallelIds.length === 0) {
      this.cancelGrace();
      return;
    }
    this.armGrace();
    if (!main || book.overlapId) return;
    const open = await this.d.commands.activityOpenApps().catch(() => null);
    if (openAppsMatchTarget(this.d.snapshot().rules, main, open)) this.cancelGrace();
  }

  armGrace(): void {
    if (this.grace) return;
    const seconds = Math.max(0, this.d.snapshot().graceSeconds);
    const deadline = this.d.clock.now() + seconds;
    const grace = {
      deadline,
      cancel: this.d.clock.after(seconds * 1000, () => {
        if (this.grace !== grace) return;
        this.grace = null;
        void this.queue.run(() => this.graceExpired(deadline));
      }),
    };
    this.grace = grace;
  }

  cancelGrace(): void {
    this.grace?.cancel();
    this.grace = null;
  }

  /** The grace period ended: the main timer stops (at the deadline when the timer fired late after a sleep). */
  async graceExpired(deadline: number): Promise<void> {
    await this.rollOver();
    const end = Math.min(this.d.clock.now(), deadline);
    const running = await this.running();
    const book = this.book.state;
    const hadOverlap = book.overlapId != null;
    const main = book.runningId ? running.find((e) => e.id === book.runningId) : undefined;
    if (main) await this.stop(main, end);
    if (!hadOverlap) await this.followExtras([], end);
  }

  dispose(): void {
    this.cancelWait();
    this.cancelGrace();
  }
}
