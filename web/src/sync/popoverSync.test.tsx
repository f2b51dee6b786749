import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, expect, it } from 'vitest';
import { FakeBridge } from '../native/testing/fakeBridge';
import type { Entry } from '../native/types';
import { SessionClient } from '../session/session';
import { popoverSync } from './popoverSync';

afterEach(cleanup);

const flush = () => new Promise((r) => setTimeout(r, 0));

it('announces a stored refusal once, answers its bubble and its panel buttons through the store', async () => {
  const refused: Entry = { id: 'E1', project_id: 'P1', spent_on: '2027-01-15', seconds: 3600, conflict: 'Locked week.', dirty: 0 };
  const bridge = new FakeBridge()
    // No token: the pass fails while signed in, so the view is offline with the stored refusals.
    .on('oauth_refresh', () => {
      throw 'Could not reach Tovarin: offline';
    })
    .on('oauth_has_session', () => true)
    .on('entries_conflicted', () => [refused])
    .on('entries_outbox', () => [])
    .on('notify', () => null)
    .on('entry_save', () => null)
    .on('entry_apply_server', () => true)
    .on('setting_get', () => null);
  const sync = popoverSync(bridge, new SessionClient(bridge));
  await flush();
  const view = (await sync.syncStatus())!;
  await sync.syncStatus();
  expect(view).toEqual({ offline: true, pending: 0, conflicts: [refused] });
  expect(bridge.callsOf('notify').map((a) => (a.bubble as { kind: string }).kind)).toEqual(['conflict:E1']);

  bridge.deliver('notification-closed', { id: 'b1', kind: 'conflict:E1', action: 'resend' });
  bridge.deliver('notification-closed', { id: 'b2', kind: 'idle', action: 'keep' });
  await flush();
  expect(bridge.callsOf('entry_save')).toEqual([{ entry: refused }]);

  let changed = 0;
  render(<>{sync.conflicts(view, () => changed++)}</>);
  fireEvent.click(screen.getByText('Discard it'));
  await flush();
  expect(bridge.callsOf('entry_apply_server')).toEqual([{ entry: { ...refused, deleted: 1 } }]);
  expect(changed).toBe(1);

  // Once the popover drew the panel, a bubble's "Send it again" reloads the popover, not only the pass.
  bridge.deliver('notification-closed', { id: 'b3', kind: 'conflict:E1', action: 'resend' });
  await flush();
  await flush();
  expect(changed).toBe(2);
});
