// The popover's update schedule: a check when its view starts and every 24 hours after; an offered
// update opens the window `update`, which takes over from there.
import { checkPeriodMs, type UpdateService } from './updates';

export interface Timers {
  setInterval(callback: () => void, ms: number): unknown;
}

export function scheduleUpdateChecks(service: UpdateService, timers: Timers = globalThis): void {
  const run = async () => {
    if (await service.check()) await service.openUpdateWindow();
  };
  void run();
  timers.setInterval(() => void run(), checkPeriodMs);
}
