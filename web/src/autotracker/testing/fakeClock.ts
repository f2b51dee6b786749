// A clock for tests: timers fire as time advances; `sleep` moves the wall clock alone, as a
// suspended machine does, so pending timers fire late.
import type { Cancel, Clock } from '../clock';

interface Pending {
  id: number;
  due: number;
  every: number | null;
  fn: () => void;
}

/** Lets queued promise work run to its end (every fake command answers in microtasks). */
export async function settle(): Promise<void> {
  for (let i = 0; i < 200; i++) await Promise.resolve();
}

export class FakeClock implements Clock {
  /** Milliseconds the timers have run for; stands still while the machine sleeps. */
  private running = 0;
  private pending: Pending[] = [];
  private ids = 0;

  constructor(public wallMs: number) {}

  now(): number {
    return Math.floor(this.wallMs / 1000);
  }

  date(): Date {
    return new Date(this.wallMs);
  }

  after(ms: number, fn: () => void): Cancel {
    return this.add(ms, null, fn);
  }

  every(ms: number, fn: () => void): Cancel {
    return this.add(ms, ms, fn);
  }

  private add(ms: number, every: number | null, fn: () => void): Cancel {
    const timer = { id: ++this.ids, due: this.running + Math.max(0, ms), every, fn };
    this.pending.push(timer);
    return () => {
      this.pending = this.pending.filter((p) => p !== timer);
    };
  }

  /** Advances wall clock and timers together, firing what falls due in order and settling after each. */
  async advance(seconds: number): Promise<void> {
    const end = this.running + seconds * 1000;
    for (;;) {
      const next = [...this.pending].sort((a, b) => a.due - b.due || a.id - b.id)[0];
      if (!next || next.due > end) break;
      this.wallMs += next.due - this.running;
      this.running = next.due;
      if (next.every) next.due += next.every;
      else this.pending = this.pending.filter((p) => p !== next);
      next.fn();
      await settle();
    }
    this.wallMs += end - this.running;
    this.running = end;
    await settle();
  }

  /** The machine sleeps: the wall clock moves, the timers do not. */
  sleep(seconds: number): void {
    this.wallMs += seconds * 1000;
  }

  get pendingCount(): number {
    return this.pending.length;
  }
}
