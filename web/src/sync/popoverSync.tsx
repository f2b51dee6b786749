// What the popover takes of synchronisation: a pass with its view, forced picker refreshes, the
// conflict panel, the repeating pass timer, and the bubbles of refused entries with their answers.
import { subscribe, type NativeBridge } from '../native/bridge';
import { nativeCommands } from '../native/commands';
import type { ClosedBubble, Entry } from '../native/types';
import type { SessionClient } from '../session/session';
import { today } from '../util/calendar';
import { passTimer, windowScheduler } from './cadence';
import { ConflictPanel } from './ConflictPanel';
import { ConflictNotifier, discardConflict, sendAgain, startView, type SyncView } from './status';
import { windowSync } from './window';

export function popoverSync(bridge: NativeBridge, session: SessionClient) {
  const { engine, status } = windowSync(bridge, session);
  const store = nativeCommands(bridge);
  const notifier = new ConflictNotifier(store);
  let lastView: SyncView = startView;
  // The popover's own reload (a pass, then the week and the panel drawn again), once it drew the panel.
  let reload: (() => void) | null = null;

  const syncStatus = async (): Promise<SyncView | null> => {
    const view = await status();
    lastView = view ?? startView;
    if (view) notifier.announce(view, today());
    return view;
  };

  subscribe<ClosedBubble | null>(bridge, 'notification-closed', (closed) => {
    if (!closed || typeof closed.kind !== 'string') return;
    void notifier.answer(closed, lastView).then((answered) => {
      if (!answered) return;
      if (reload) reload();
      else void syncStatus();
    });
  });

  // A failed store write is left to the page's last-resort report.
  const answer = (write: (entry: Entry) => Promise<unknown>, onChanged: () => void) => (entry: Entry) =>
    void write(entry).then(onChanged);

  return {
    syncStatus,
    refreshPickerNow: () => engine.refreshPickerNow(),
    conflicts: (view: SyncView, onChanged: () => void) => {
      reload = onChanged;
      return (
        <ConflictPanel
          view={view}
          onSendAgain={answer((e) => sendAgain(store, e), onChanged)}
          onDiscard={answer((e) => discardConflict(store, e), onChanged)}
        />
      );
    },
    passTimer: (onTick: () => void) => passTimer(windowScheduler, onTick),
  };
}
