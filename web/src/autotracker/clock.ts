// The wall clock and the timers the watchers run on, injected so tests can drive time and sleep.

export type Cancel = () => void;

export interface Clock {
  /** Wall-clock Unix seconds. */
  now(): number;
  /** Wall-clock local date and time. */
  date(): Date;
  /** Calls `fn` once after `ms`; a suspended machine makes it fire late. */
  after(ms: number, fn: () => void): Cancel;
  /** Calls `fn` every `ms`. */
  every(ms: number, fn: () => void): Cancel;
}

export const windowClock: Clock = {
  now: () => Math.floor(Date.now() / 1000),
  date: () => new Date(),
  after: (ms, fn) => {
    const handle = setTimeout(fn, ms);
    return () => clearTimeout(handle);
  },
  every: (ms, fn) => {
    const handle = setInterval(fn, ms);
    return () => clearInterval(handle);
  },
};
