// The popover's four watchers together: the autotracker, the idle prompt, the reminder schedule and
// the suggestion check, fed by the settings snapshot, the activity blocks and the closed bubbles.
import { subscribe, type NativeBridge } from '../native/bridge';
import type { Commands } from '../native/commands';
import type { Block, ClosedBubble, Entry } from '../native/types';
import { autostartKind, idleKind, suggestKeyOf } from '../tracker/bubbles';
import { Autotracker, type TimerOps } from './autotracker';
import type { Clock } from './clock';
import { IdlePrompt } from './idlePrompt';
import { ReminderSchedule, SuggestionCheck } from './schedules';
import { emptySnapshot, readSnapshot, type Snapshot } from './snapshot';

export interface RuntimeDeps {
  bridge: NativeBridge;
  commands: Commands;
  timers: TimerOps;
  clock: Clock;
  today(): string;
  newId(): string;
}

export class AutotrackerRuntime {
  snapshot: Snapshot = emptySnapshot;
  signedIn = false;
  readonly autotracker: Autotracker;
  readonly idle: IdlePrompt;
  readonly reminders: ReminderSchedule;
  readonly suggestions: SuggestionCheck;
  private stops: (() => void)[] = [];
  private primary: Entry | null = null;

  constructor(private readonly d: RuntimeDeps) {
    const { commands, clock, timers } = d;
    this.suggestions = new SuggestionCheck(commands, clock, () => this.snapshot, d.today, (change) => {
      this.snapshot = { ...this.snapshot, ...change };
    });
    this.autotracker = new Autotracker({
      timers,
      commands,
      clock,
      snapshot: () => this.snapshot,
      signedIn: () => this.signedIn,
      today: d.today,
      newId: d.newId,
      suggestionCheck: () => void this.suggestions.run(),
    });
    this.idle = new IdlePrompt({ timers, commands, clock, newId: d.newId, idleMinutes: () => this.snapshot.idleMinutes });
    this.reminders = new ReminderSchedule(commands, clock);
  }

  /** Listens to activity blocks and closed bubbles; resolves once both listeners are registered. */
  start(): Promise<void> {
    const blocks = subscribe<Block | null>(this.d.bridge, 'activity-block', (block) => this.autotracker.onActivityBlock(block));
    const closed = subscribe<ClosedBubble | null>(this.d.bridge, 'notification-closed', (c) => void this.closed(c));
    this.stops = [blocks, closed];
    return Promise.all([blocks.ready, closed.ready]).then(() => undefined);
  }

  /** Reads the settings snapshot again; the reminder schedule and the idle watch follow its changes. */
  async readSnapshot(): Promise<void> {
    const before = this.snapshot;
    this.snapshot = await readSnapshot(this.d.commands, before);
    this.reminders.update(this.snapshot);
    if (this.snapshot.idleMinutes !== before.idleMinutes) this.idle.restart(this.primary);
  }

  setSignedIn(yes: boolean): void {
    this.signedIn = yes;
  }

  /** The popover's timer state changed: the idle watch follows the primary; a reload re-posts a proposal. */
  onTimers(primary: Entry | null, reloaded: boolean): void {
    if (primary !== this.primary) {
      this.primary = primary;
      this.idle.follow(primary);
    }
    this.idle.refresh();
    if (reloaded) void this.autotracker.postProposal();
  }

  clearIdleKept(): void {
    this.idle.clearKept();
  }

  async closed(c: ClosedBubble | null): Promise<void> {
    if (!c || typeof c.kind !== 'string') return;
    const action = typeof c.action === 'string' ? c.action : null;
    if (c.kind === idleKind) await this.idle.answer(action);
    else if (c.kind === autostartKind) await this.autotracker.answerProposal(action);
    else if (suggestKeyOf(c.kind) !== null) await this.suggestions.answer(c);
  }

  dispose(): void {
    for (const stop of this.stops) stop();
    this.stops = [];
    this.autotracker.dispose();
    this.idle.dispose();
    this.reminders.dispose();
  }
}
