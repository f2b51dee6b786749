// The repeating pass timer: every 15 s while the popover has focus or the primary timer runs,
// else every 60 s; set up again whenever either changes.

export const fastSeconds = 15;
export const slowSeconds = 60;

export function passInterval(focused: boolean, primaryRunning: boolean): number {
  return focused || primaryRunning ? fastSeconds : slowSeconds;
}

export interface Scheduler {
  setInterval(callback: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

export const windowScheduler: Scheduler = {
  setInterval: (callback, ms) => setInterval(callback, ms),
  clearInterval: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
};

export function passTimer(scheduler: Scheduler, onTick: () => void) {
  let handle: unknown = null;
  let state: [boolean, boolean] | null = null;
  return {
    /** Arms the timer for the current focus and primary-timer state; a change re-arms it. */
    update(focused: boolean, primaryRunning: boolean) {
      if (state && state[0] === focused && state[1] === primaryRunning) return;
      state = [focused, primaryRunning];
      if (handle !== null) scheduler.clearInterval(handle);
      handle = scheduler.setInterval(onTick, passInterval(focused, primaryRunning) * 1000);
    },
    stop() {
      if (handle !== null) scheduler.clearInterval(handle);
      handle = null;
      state = null;
    },
  };
}
