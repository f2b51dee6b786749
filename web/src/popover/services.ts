// The popover's services in a real window: the page bridge, its commands, the session and sync.
import type { NativeBridge } from '../native/bridge';
import { nativeCommands } from '../native/commands';
import { SessionClient } from '../session/session';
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
    // Until the synchronisation engine is part of the build, a pass only checks the session.
    syncStatus: async () => ((await session.hasSession().catch(() => true)) ? { offline: false, pending: 0, conflicts: [] } : null),
    refreshPickerNow: async () => false,
    now: () => Math.floor(Date.now() / 1000),
    today: () => today(),
    newId: () => newEntryId(),
  };
}
