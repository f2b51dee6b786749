// The popover's services in a real window: the page bridge, its commands, the session and sync.
import type { NativeBridge } from '../native/bridge';
import { nativeCommands } from '../native/commands';
import { writeWeekSummary } from '../report/summary';
import { SessionClient } from '../session/session';
import { popoverSync } from '../sync/popoverSync';
import { today } from '../util/calendar';
import { newEntryId } from '../util/ids';
import type { PopoverServices } from './TimerPopover';

export function popoverServices(bridge: NativeBridge): PopoverServices {
  const commands = nativeCommands(bridge);
  const session = new SessionClient(bridge);
  return {
    bridge,
    commands,
    session,
    ...popoverSync(bridge, session),
    now: () => Math.floor(Date.now() / 1000),
    today: () => today(),
    newId: () => newEntryId(),
    weekSummary: (day) => writeWeekSummary(commands, day),
  };
}
