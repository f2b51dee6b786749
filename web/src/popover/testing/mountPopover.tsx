// Draws the popover over a memory store, signed in or out, at a fixed clock on 2025-06-15.
import { render } from '@testing-library/preact';
import { nativeCommands } from '../../native/commands';
import { TimerPopover, type PopoverServices } from '../TimerPopover';
import { MemoryStore } from './memoryStore';

export const T0 = 1_750_000_000;
export const today = '2025-06-15';

export function mount(
  signedIn = true,
  seed: (store: MemoryStore) => void = () => undefined,
  extra: Partial<PopoverServices> = {},
) {
  const store = new MemoryStore();
  seed(store);
  const b = store.bridge;
  b.on('oauth_has_session', () => signedIn)
    .on('window_detached', () => false)
    .on('cache_get', ({ kind }) => (kind === 'project' ? [{ id: 'p1', label: 'Audit', sub: 'Acme' }] : []))
    .on('open_welcome', () => null)
    .on('open_settings', () => null);
  store.settings.set('onboarding_done', '1');
  let ids = 0;
  const services: PopoverServices = {
    bridge: b,
    commands: nativeCommands(b),
    session: { hasSession: async () => signedIn, announceSessionChanged: async () => undefined },
    syncStatus: async () => ({ offline: false, pending: 0, conflicts: [] }),
    refreshPickerNow: async () => true,
    now: () => T0,
    today: () => today,
    newId: () => `01N${++ids}`,
    ...extra,
  };
  render(<TimerPopover services={services} />);
  return store;
}
