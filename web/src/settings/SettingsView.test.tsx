import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { nativeCommands } from '../native/commands';
import { frameworkOps } from '../native/framework';
import { FakeBridge } from '../native/testing/fakeBridge';
import type { Goto } from '../native/types';
import { SettingsView } from './SettingsView';
import type { SettingsServices } from './values';

interface Setup {
  stored?: Record<string, string>;
  signedIn?: boolean;
  goto?: Goto | null;
  refuse?: string;
  idle?: number | null;
}

function mount({ stored = {}, signedIn = true, goto = null, refuse, idle = 3 }: Setup = {}) {
  const settings = new Map(Object.entries(stored));
  const b = new FakeBridge()
    .on('setting_get', ({ key }) => settings.get(key as string) ?? null)
    .on('setting_set', ({ key, value }) => void settings.set(key as string, value as string))
    .on('idle_seconds', () => idle)
    .on('take_settings_goto', () => goto)
    .on('fw:window.set_title', () => null)
    .on('fw:autostart.is_enabled', () => false)
    .on('set_hotkey', ({ accelerator }) => {
      if (refuse) throw refuse;
      settings.set('hotkey', accelerator as string);
      return null;
    })
    .on('set_show_hotkey', () => null);
  const session = {
    signedIn,
    hasSession: async () => session.signedIn,
    signIn: async () => {
      session.signedIn = true;
      return { access_token: 'a', expires_at: 0, scope: '' };
    },
    signOut: async () => void (session.signedIn = false),
    userInfo: async () => ({ name: 'Mira Olsen', email: 'mira@example.test' }),
    announceSessionChanged: async () => void b.sent.push({ label: null, event: 'session-changed', payload: null }),
  };
  const services: SettingsServices = {
    bridge: b,
    commands: nativeCommands(b),
    session,
    fw: frameworkOps(b),
    serviceOrigin: 'http://127.0.0.1:1',
  };
  render(<SettingsView services={services} />);
  return { b, settings };
}

const tab = async (name: string) => fireEvent.click(await screen.findByRole('tab', { name }));

afterEach(cleanup);

describe('SettingsView frame', () => {
  it('titles the window after the selected tab', async () => {
    const { b } = mount();
    await tab('Idle');
    await waitFor(() => expect(b.callsOf('fw:window.set_title').at(-1)).toEqual({ title: 'Idle' }));
    expect(b.callsOf('fw:window.set_title')[0]).toEqual({ title: 'General' });
  });

  it.each([
    [{ tab: 'reminders', term: null, newRule: false }, 'Reminders'],
    [{ tab: 'nowhere', term: null, newRule: false }, 'General'],
    [{ tab: 'general', term: ' figma ', newRule: false }, 'Tracking'],
  ])('a hand-over %j selects %s', async (goto, selected) => {
    mount({ goto });
    await waitFor(() => expect(screen.getByRole('tab', { selected: true }).textContent).toBe(selected));
  });
});

describe('Shortcuts tab', () => {
  it('records a shortcut, and a refused one keeps the previous with the native text', async () => {
    const { b, settings } = mount({ stored: { hotkey: 'Ctrl+Alt+KeyY' } });
    await tab('Shortcuts');
    const recorder = await screen.findByLabelText('Start/stop the timer');
    await waitFor(() => expect(recorder.textContent).toBe('⌃⌥Y'));
    fireEvent.click(recorder);
    expect(recorder.textContent).toBe('Press a key combination…');
    fireEvent.keyDown(window, { code: 'KeyE', key: 'e' });
    expect(recorder.textContent).toBe('Press a key combination…');
    fireEvent.keyDown(window, { code: 'KeyE', key: 'E', metaKey: true, shiftKey: true });
    await waitFor(() => expect(recorder.textContent).toBe('⇧⌘E'));
    expect(b.callsOf('set_hotkey')).toEqual([{ accelerator: 'Cmd+Shift+KeyE' }]);
    expect(settings.get('hotkey')).toBe('Cmd+Shift+KeyE');

    // Super as WebKitGTK reports it: a key of its own, no modifier flag on the next key.
    fireEvent.click(recorder);
    fireEvent.keyDown(window, { code: 'OSLeft', key: 'Super' });
    fireEvent.keyUp(window, { code: 'OSLeft', key: 'Super' });
    fireEvent.keyDown(window, { code: 'KeyK', key: 'k', ctrlKey: true });
    await waitFor(() => expect(recorder.textContent).toBe('⌃K'));
    fireEvent.click(recorder);
    fireEvent.keyDown(window, { code: 'OSLeft', key: 'Super' });
    fireEvent.keyDown(window, { code: 'ShiftLeft', key: 'Shift', shiftKey: true });
    fireEvent.keyDown(window, { code: 'KeyE', key: 'E', shiftKey: true });
    await waitFor(() => expect(recorder.textContent).toBe('⇧⌘E'));
    expect(b.callsOf('set_hotkey').map((a) => a.accelerator)).toEqual(['Cmd+Shift+KeyE', 'Ctrl+KeyK', 'Cmd+Shift+KeyE']);

    fireEvent.click(recorder);
    fireEvent.keyDown(window, { code: 'Escape', key: 'Escape' });
    expect(recorder.textContent).toBe('⇧⌘E');
    expect(b.callsOf('set_hotkey')).toHaveLength(3);
  });

  it('shows a refusal and the start-up error, and keeps the shortcut shown', async () => {
    mount({
      stored: { show_hotkey_error: 'The key combination is taken by another program.' },
      refuse: 'The key combination is taken by another program.',
    });
    await tab('Shortcuts');
    const alerts = await screen.findAllByRole('alert');
    expect(alerts.map((a) => a.textContent)).toEqual([
      'That shortcut could not be registered: The key combination is taken by another program.',
    ]);
    const recorder = screen.getByLabelText('Start/stop the timer');
    expect(recorder.textContent).toBe('⌃⌥T');
    expect((screen.getAllByRole('button', { name: 'Reset to Default' })[1] as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(recorder);
    fireEvent.keyDown(window, { code: 'F5', key: 'F5', shiftKey: true });
    await waitFor(() => expect(screen.getAllByRole('alert')).toHaveLength(2));
    expect(recorder.textContent).toBe('⌃⌥T');
  });
});

describe('Idle and Reminders tabs', () => {
  it('stores the idle minutes as typed, 10 for 0 or empty', async () => {
    const { settings } = mount({ stored: { idle_minutes: 'abc' } });
    await tab('Idle');
    const field = (await screen.findByLabelText('Ask about idle time after')) as HTMLInputElement;
    await waitFor(() => expect(field.value).toBe('10'));
    for (const [typed, stored] of [['0', '10'], ['500', '500'], ['', '10']]) {
      fireEvent.input(field, { target: { value: typed } });
      expect(settings.get('idle_minutes')).toBe(stored);
    }
  });

  it('says when idle detection is not available', async () => {
    mount({ idle: null });
    await tab('Idle');
    expect(await screen.findByText(/^Idle detection is off/)).toBeTruthy();
    expect((screen.getByLabelText('Ask about idle time after') as HTMLInputElement).disabled).toBe(true);
  });

  it('reads a stored time or frequency that is not one as none', async () => {
    mount({ stored: { remind_at: '9:30', remind_until: '<b>6</b>', remind_every: '7' } });
    await tab('Reminders');
    const start = (await screen.findByLabelText('Start at')) as HTMLInputElement;
    await waitFor(() => expect(start.value).toBe('09:30'));
    expect((screen.getByLabelText('Stop at') as HTMLInputElement).value).toBe('');
    expect((screen.getByLabelText('How often') as HTMLSelectElement).value).toBe('');
  });

  it('unchecks days from every day and disables the fields without a start', async () => {
    const { settings } = mount({ stored: { remind_at: '09:30' } });
    await tab('Reminders');
    const sun = (await screen.findByLabelText('Sun')) as HTMLInputElement;
    await waitFor(() => expect(sun.checked).toBe(true));
    fireEvent.click(sun);
    expect(settings.get('remind_days')).toBe('1,2,3,4,5,6');
    fireEvent.input(screen.getByLabelText('Start at'), { target: { value: '' } });
    expect(settings.get('remind_at')).toBe('');
    expect((screen.getByLabelText('Stop at') as HTMLInputElement).disabled).toBe(true);
    expect((screen.getByLabelText('Mon') as HTMLInputElement).disabled).toBe(true);
  });
});

describe('General and Account tabs', () => {
  it('disables several timers when the account allows one, whatever is stored', async () => {
    mount({ stored: { multiple_timers: '1', account_parallel_timers: '0' } });
    const box = (await screen.findByLabelText('Allow more than one timer at a time')) as HTMLInputElement;
    expect(box.disabled).toBe(true);
    expect(box.checked).toBe(false);
    expect(screen.getByText(/^Your account allows one timer at a time/)).toBeTruthy();
  });

  it('signs out and in again, announcing each change', async () => {
    const { b } = mount();
    await tab('Account');
    expect(await screen.findByText('Mira Olsen')).toBeTruthy();
    expect(screen.getByText('Signed in as')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Sign out' }));
    await screen.findByText('Not signed in.');
    fireEvent.click(screen.getByRole('button', { name: 'Sign in' }));
    await screen.findByText('mira@example.test');
    expect(b.sent.filter((m) => m.event === 'session-changed')).toHaveLength(2);
  });
});
