// The idle prompt: while the primary timer runs, asks what to do with time away from the keyboard.
// The prompt belongs to the entry it was opened for and acts only while that entry still runs. The
// watch sees a suspended machine by the wall-clock gap since its previous poll, because the X
// server's idle counter does not count a suspend.
import type { Commands } from '../native/commands';
import type { Entry } from '../native/types';
import { dismissBubble, idleBubble, idleKind, listBubbles, postBubble } from '../tracker/bubbles';
import { dayOf } from '../util/calendar';
import { spokenDuration } from '../util/duration';
import type { TimerOps } from './autotracker';
import type { Cancel, Clock } from './clock';

export const idlePollMs = 20_000;

export type IdleCommands = Pick<
  Commands,
  'idleSeconds' | 'postBubble' | 'notifications' | 'notifyDismiss' | 'entrySave' | 'entriesRunning'
>;

export interface IdleDeps {
  timers: TimerOps;
  commands: IdleCommands;
  clock: Clock;
  newId(): string;
  idleMinutes(): number;
}

export interface OpenPrompt {
  since: number;
  entry: Entry;
}

export class IdlePrompt {
  prompt: OpenPrompt | null = null;
  kept = false;
  measurable = true;
  private poller: Cancel | null = null;
  private watched: Entry | null = null;
  private lastPoll: { at: number; idle: number } | null = null;
  private spoken: string | null = null;

  constructor(private readonly d: IdleDeps) {}

  private threshold(): number {
    return Math.max(1, this.d.idleMinutes()) * 60;
  }

  /**
   * The primary timer's record was (re)loaded: a reload of the watched timer keeps the poll's
   * cadence and reads the new record at the next poll; another timer starts the watch again.
   */
  follow(primary: Entry | null): void {
    if (primary && this.poller && this.watched?.id === primary.id) {
      this.watched = primary;
      return;
    }
    this.restart(primary);
  }

  /** The idle minutes changed, or another timer is watched: the watch starts again. */
  restart(primary: Entry | null): void {
    this.poller?.();
    this.poller = null;
    this.watched = primary;
    if (this.prompt && this.prompt.entry.id !== primary?.id) this.close();
    if (!primary) this.lastPoll = null;
    if (!primary || !this.measurable) return;
    void this.poll();
    this.poller = this.d.clock.every(idlePollMs, () => void this.poll());
  }

  async poll(): Promise<void> {
    const entry = this.watched;
    if (!entry || !this.measurable) return;
    const answer = await this.d.commands.idleSeconds().catch(() => null);
    if (this.watched?.id !== entry.id) return;
    if (typeof answer !== 'number' || !Number.isFinite(answer)) {
      this.measurable = false;
      this.poller?.();
      this.poller = null;
      return;
    }
    const now = this.d.clock.now();
    const threshold = this.threshold();
    const previous = this.lastPoll;
    this.lastPoll = { at: now, idle: answer };
    const start = entry.started_at ?? now;
    // A gap longer than the threshold means the machine slept: away since the idle stretch the
    // previous poll saw began (or since that poll, when that stretch was kept).
    const slept = previous != null && now - previous.at > threshold;
    if (slept) {
      const awayFrom = this.kept ? previous.at : previous.at - previous.idle;
      this.kept = false;
      this.open(entry, Math.max(start, awayFrom));
      return;
    }
    if (answer < threshold) {
      this.kept = false;
      return;
    }
    if (this.kept) return;
    this.open(entry, Math.max(start, now - answer));
  }

  private open(entry: Entry, since: number): void {
    if (this.prompt) return;
    this.prompt = { since, entry };
    this.spoken = null;
    this.refresh();
  }

  /** Posts the bubble again whenever its spoken idle time changes. */
  refresh(): void {
    const p = this.prompt;
    if (!p) return;
    const seconds = this.d.clock.now() - p.since;
    const spoken = spokenDuration(seconds);
    if (spoken === this.spoken) return;
    this.spoken = spoken;
    void postBubble(this.d.commands, idleBubble(seconds));
  }

  /** The prompt's entry stopped: the prompt closes and its bubble goes. */
  private close(): void {
    this.prompt = null;
    this.spoken = null;
    void listBubbles(this.d.commands).then((list) => {
      for (const b of list) if (b.kind === idleKind) void dismissBubble(this.d.commands, b.id);
    });
  }

  /** The "idle" bubble closed with an answer, or none. */
  async answer(action: string | null): Promise<void> {
    const p = this.prompt;
    if (!p) return;
    this.prompt = null;
    this.spoken = null;
    if (action !== 'discard' && action !== 'resume' && action !== 'separate') {
      this.kept = true;
      return;
    }
    const { timers, commands } = this.d;
    const running = await commands.entriesRunning().catch(() => null);
    const entry = running ? running.find((e) => e.id === p.entry.id && e.parallel !== 1) : p.entry;
    if (!entry) return;
    const now = this.d.clock.now();
    await timers.stopTimer(p.since, entry);
    if (action === 'resume') {
      await timers.startTimer(
        { project_id: entry.project_id, activity_id: entry.activity_id ?? null, task_id: entry.task_id ?? null, ticket_id: entry.ticket_id ?? null },
        entry.notes ?? '',
      );
    } else if (action === 'separate') {
      try {
        await commands.entrySave({
          id: this.d.newId(),
          project_id: entry.project_id,
          activity_id: entry.activity_id ?? null,
          task_id: entry.task_id ?? null,
          ticket_id: entry.ticket_id ?? null,
          spent_on: dayOf(new Date(p.since * 1000)),
          started_at: p.since,
          ended_at: now,
          seconds: now - p.since,
          dirty: 1,
          notes: '',
        });
      } catch (error) {
        timers.showError(typeof error === 'string' ? error : String(error));
      }
      await timers.reloadRunning();
      await timers.syncAndReload();
    }
  }

  clearKept(): void {
    this.kept = false;
  }

  dispose(): void {
    this.poller?.();
    this.poller = null;
  }
}
