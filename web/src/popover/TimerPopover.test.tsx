import { cleanup, fireEvent, screen, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { mount, T0 } from './testing/mountPopover';
import { startsDrag } from './TimerPopover';

afterEach(cleanup);

describe('TimerPopover', () => {
  it('opens the form from “+ Add”, saves what the form sends and answers it by token', async () => {
    const store = mount();
    fireEvent.click(await screen.findByRole('button', { name: '+ Add' }));
    const shown = store.bridge.callsOf('show_entry_form');
    expect(JSON.parse(shown.at(-1)!.payload as string)).toEqual({ day: '2025-06-15', isToday: true, initial: null });

    store.bridge.deliver('entry:save', { token: 7, input: { project_id: 'p1', activity_id: null, notes: '', seconds: null } });
    await waitFor(() => expect(store.bridge.sent.find((m) => m.event === 'entry:saved')).toEqual({
      label: 'entry',
      event: 'entry:saved',
      payload: { token: 7, error: null },
    }));
    expect(store.list()).toMatchObject([{ project_id: 'p1', started_at: T0, ended_at: null }]);
    expect(await screen.findByRole('timer')).toHaveProperty('textContent', '0.00');

    // A refused save is answered with the store's text.
    store.bridge.on('entry_save', () => {
      throw 'The local store is unavailable.';
    });
    store.bridge.deliver('entry:save', { token: 8, input: { project_id: 'p1', activity_id: null, notes: '', seconds: 60 } });
    await waitFor(() =>
      expect(store.bridge.sent.filter((m) => m.event === 'entry:saved').at(-1)!.payload).toEqual({
        token: 8,
        error: 'The local store is unavailable.',
      }),
    );

    // A malformed message is dropped.
    store.bridge.deliver('entry:save', null);
    store.bridge.deliver('entry:save', { token: 9 });
    store.bridge.deliver('entry:close');
    await waitFor(() => expect(store.bridge.callsOf('hide_entry_form').length).toBe(2)); // once at load
  });

  it('stops the shown timer from the tray and lists the day’s entry', async () => {
    const store = mount(true, (s) =>
      s.save({ id: '01R', project_id: 'p1', spent_on: '2025-06-15', started_at: T0 - 1800, ended_at: null }),
    );
    expect((await screen.findByRole('timer')).textContent).toBe('0.50');
    store.bridge.deliver('tray-stop');
    await waitFor(() => expect(store.get('01R')!.ended_at).not.toBeNull());
    expect(await screen.findByText('Audit')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Resume' })).toBeTruthy();
  });

  it('a failed forced refresh says offline until the next pass replaces the view', async () => {
    let passes = 0;
    const store = mount(true, undefined, {
      refreshPickerNow: async () => false,
      syncStatus: async () => ({ offline: false, pending: passes++, conflicts: [] }),
      conflicts: (view) => <p>{view.offline ? 'Offline' : 'Online'}</p>,
    });
    await screen.findByRole('button', { name: '+ Add' });
    await waitFor(() => expect(passes).toBeGreaterThan(0));
    store.bridge.deliver('refresh-picker');
    expect(await screen.findByText(/^Offline/)).toBeTruthy();
    window.dispatchEvent(new Event('focus'));  // a pass on focus brings a new view
    await waitFor(() => expect(screen.queryByText(/^Offline/)).toBeNull());
  });

  it('signed out, offers the sign-in', async () => {
    const store = mount(false);
    fireEvent.click(await screen.findByRole('button', { name: 'Sign in' }));
    expect(screen.getByText('Not signed in.')).toBeTruthy();
    expect(store.bridge.callsOf('open_welcome')).toHaveLength(1);
  });
});

describe('startsDrag', () => {
  it('drags from the background only', () => {
    document.body.innerHTML = '<main><p id="bg">x</p><button id="b"><span id="in">y</span></button><div data-no-drag><p id="list">z</p></div></main>';
    const at = (id: string) => startsDrag(document.getElementById(id));
    expect([at('bg'), at('b'), at('in'), at('list')]).toEqual([true, false, false, false]);
  });
});
