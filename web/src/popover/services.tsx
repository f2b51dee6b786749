// The popover's services in a real window: the page bridge, its commands, the session and sync.
import type { NativeBridge } from '../native/bridge';
import { nativeCommands } from '../native/commands';
import { SessionClient } from '../session/session';
import { passTimer, windowScheduler } from '../sync/cadence';
import { ConflictPanel } from '../sync/ConflictPanel';
import { discardConflict, sendAgain } from '../sync/status';
import { windowSync } from '../sync/window';
import { today } from '../util/calendar';
import { newEntryId } from '../util/ids';
import type { PopoverServices } from './TimerPopover';

export function popoverServices(bridge: NativeBridge): PopoverServices {
  const commands = nativeCommands(bridge);
  const session = new SessionClient(bridge);
  const sync = windowSync(bridge, session);
  return {
    bridge,
    commands,
    session,
    syncStatus: sync.status,
    refreshPickerNow: () => sync.engine.refreshPickerNow(),
    conflicts: (view, onChanged) => (
      <ConflictPanel
        view={view}
        onSendAgain={(entry) => void sendAgain(commands, entry).then(onChanged, () => undefined)}
        onDiscard={(entry) => void discardConflict(commands, entry).then(onChanged, () => undefined)}
      />
    ),
    passTimer: (onTick) => passTimer(windowScheduler, onTick),
    now: () => Math.floor(Date.now() / 1000),
    today: () => today(),
    newId: () => newEntryId(),
  };
}
