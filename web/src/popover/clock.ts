// The popover's clock: a tick once a second while a timer shows (the clock text and the tray title
// follow it), none while no timer shows, and a look at the day once a minute for the rollover.
import { windowScheduler, type Scheduler } from '../sync/cadence';
import type { TimerController } from './timerController';

export function startClock(controller: TimerController, scheduler: Scheduler = windowScheduler): () => void {
  let tick: unknown = null;
  const follow = () => {
    const shows = controller.shown != null;
    if (shows && tick === null) tick = scheduler.setInterval(() => controller.tick(), 1000);
    if (!shows && tick !== null) {
      scheduler.clearInterval(tick);
      tick = null;
    }
  };
  const unsubscribe = controller.subscribe(follow);
  follow();
  const day = scheduler.setInterval(() => controller.rollover(), 60_000);
  return () => {
    unsubscribe();
    if (tick !== null) scheduler.clearInterval(tick);
    scheduler.clearInterval(day);
  };
}
