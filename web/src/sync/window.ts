// The synchronisation of one window, wired to the page's bridge, session and fetch.
import { nativeCommands } from '../native/commands';
import type { NativeBridge } from '../native/bridge';
import { serviceOrigin } from '../native/origin';
import { systemClock, type SessionClient } from '../session/session';
import { makeApi, type Fetch } from './api';
import { SyncEngine } from './engine';
import { syncStatus } from './status';

export function windowSync(bridge: NativeBridge, session: SessionClient, fetchImpl: Fetch = (input, init) => fetch(input, init)) {
  const store = nativeCommands(bridge);
  const api = makeApi({ origin: serviceOrigin, fetch: fetchImpl, token: () => session.currentAccessToken() });
  const engine = new SyncEngine({ store, api, now: systemClock });
  return {
    engine,
    /** A pass and the popover's view of it; null when nobody is signed in. */
    status: () => syncStatus({ requestSync: () => engine.requestSync(), hasSession: () => session.hasSession(), store }),
  };
}
