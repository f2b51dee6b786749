// When the daily reminder and the rule suggestions run.
import type { Commands } from '../native/commands';
import type { ClosedBubble } from '../native/types';
import { postBubble, suggestKeyOf, suggestionBubble } from '../tracker/bubbles';
import { activityRows, groupActivity } from '../tracker/grouping';
import { parseClock, postReminder, reminderLastKey, shouldRemind } from '../tracker/reminders';
import { ignore, snooze, snoozedKeys, suggestRules, type Suggestion } from '../tracker/suggestions';
import { dayBounds } from '../util/calendar';
import type { Cancel, Clock } from './clock';
import type { Snapshot } from './snapshot';

export const reminderCheckMs = 60_000;
export const suggestionIntervalSeconds = 1800;

type ReminderCommands = Pick<Commands, 'settingGet' | 'settingSet' | 'entryRunning' | 'postBubble'>;

/** Checks the reminder at once and every 60 s while "remind_at" holds a clock time. */
export class ReminderSchedule {
  private cancel: Cancel | null = null;
  private settings: string | null = null;

  constructor(
    private readonly commands: ReminderCommands,
    private readonly clock: Clock,
  ) {}

  /** Starts the schedule again when one of the reminder settings changed. */
  update(snap: Snapshot): void {
    const settings = JSON.stringify([snap.remindAt, snap.remindUntil, snap.remindEvery, snap.remindDays]);
    if (settings === this.settings) return;
    this.settings = settings;
    this.cancel?.();
    this.cancel = null;
    if (parseClock(snap.remindAt) === null) return;
    const check = () => void this.check(snap);
    check();
    this.cancel = this.clock.every(reminderCheckMs, check);
  }

  async check(snap: Snapshot): Promise<void> {
    const [last, running] = await Promise.all([
      this.commands.settingGet(reminderLastKey).catch(() => null),
      this.commands.entryRunning().catch(() => null),
    ]);
    const lastFired = Number(last ?? '');
    const due = shouldRemind({
      now: this.clock.date(),
      at: snap.remindAt,
      until: snap.remindUntil,
      everyMin: snap.remindEvery,
      days: snap.remindDays,
      lastFiredAt: last && Number.isFinite(lastFired) && lastFired !== 0 ? lastFired : null,
      running: running != null,
    });
    if (due) await postReminder(this.commands, this.clock.now());
  }

  dispose(): void {
    this.cancel?.();
    this.cancel = null;
  }
}

type SuggestionCommands = Pick<Commands, 'activityForRange' | 'writeSnoozed' | 'readIgnored' | 'writeIgnored' | 'postBubble'>;

/** Offers at most one rule suggestion at a time, no more often than every 1,800 s. */
export class SuggestionCheck {
  outstanding: Suggestion | null = null;
  private lastAttempt = 0;

  constructor(
    private readonly commands: SuggestionCommands,
    private readonly clock: Clock,
    private readonly snapshot: () => Snapshot,
    private readonly today: () => string,
    /** The lists this check wrote, for the snapshot. */
    private readonly onLists: (change: Partial<Pick<Snapshot, 'snoozed' | 'ignored'>>) => void,
  ) {}

  async run(): Promise<void> {
    const now = this.clock.now();
    if (this.outstanding) return;
    if (this.lastAttempt !== 0 && now - this.lastAttempt < suggestionIntervalSeconds && now >= this.lastAttempt) return;
    this.lastAttempt = now;
    const snap = this.snapshot();
    const [from, to] = dayBounds(this.today());
    let rows;
    try {
      rows = activityRows(await this.commands.activityForRange(from, to));
    } catch {
      return;
    }
    const groups = groupActivity(rows, 'dynamic', from, to);
    const exclude = [...snap.ignored.map((i) => i.key), ...snoozedKeys(snap.snoozed, now)];
    const [first] = suggestRules(groups, snap.rules, exclude);
    if (!first) return;
    const snoozed = snooze(snap.snoozed, first.key, now);
    this.onLists({ snoozed });
    await this.commands.writeSnoozed(snoozed).catch(() => undefined);
    if (!snap.suggestNotify) return;
    this.outstanding = first;
    await postBubble(this.commands, suggestionBubble(first));
  }

  /** A "suggest:" bubble closed: the outstanding suggestion is cleared, and "never" ignores the key for good. */
  async answer(closed: ClosedBubble): Promise<void> {
    const key = suggestKeyOf(closed.kind);
    if (key === null) return;
    const offered = this.outstanding?.key === key ? this.outstanding : null;
    if (offered) this.outstanding = null;
    if (closed.action !== 'never') return;
    const ignored = ignore(await this.commands.readIgnored(), key, offered?.label ?? null);
    this.onLists({ ignored });
    await this.commands.writeIgnored(ignored).catch(() => undefined);
  }
}
