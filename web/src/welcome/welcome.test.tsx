import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { nativeCommands } from '../native/commands';
import { FakeBridge } from '../native/testing/fakeBridge';
import type { Session } from '../native/types';
import { Walkthrough } from './Walkthrough';
import { WelcomeView } from './WelcomeView';

afterEach(cleanup);

const button = (name: string) => screen.getByRole('button', { name });

function walkthrough(stored: Record<string, string> = {}, refuse?: string) {
  const settings = new Map(Object.entries(stored));
  const b = new FakeBridge()
    .on('setting_get', ({ key }) => settings.get(key as string) ?? null)
    .on('setting_set', ({ key, value }) => void settings.set(key as string, value as string))
    .on('set_hotkey', () => {
      if (refuse) throw refuse;
      return null;
    });
  const order: string[] = [];
  render(
    <Walkthrough
      commands={nativeCommands(b)}
      session={{ announceSessionChanged: async () => void order.push('announced') }}
      onFinish={() => order.push(`finished, onboarding_done ${settings.get('onboarding_done')}`)}
    />,
  );
  return { b, settings, order };
}

describe('Walkthrough', () => {
  it('skips from the first step, marking onboarding done and changing nothing else', async () => {
    const { settings, order } = walkthrough();
    fireEvent.click(button('Skip'));
    await waitFor(() => expect(order).toEqual(['announced', 'finished, onboarding_done 1']));
    expect([...settings.keys()]).toEqual(['onboarding_done']);
  });

  it('goes through the five steps, each writing its setting at once', async () => {
    const { b, settings, order } = walkthrough();
    fireEvent.click(button('Get started'));
    expect(screen.getByText('Set a keyboard shortcut')).toBeTruthy();
    expect(screen.getByText('⌃⌥T', { selector: '.walk-key' })).toBeTruthy();
    fireEvent.click(button('Back'));
    expect(button('Skip')).toBeTruthy();
    fireEvent.click(button('Get started'));

    fireEvent.click(screen.getByLabelText('Start/stop shortcut'));
    fireEvent.keyDown(window, { code: 'KeyK', key: 'k', ctrlKey: true, altKey: true });
    await waitFor(() => expect(screen.getByText('⌃⌥K', { selector: '.walk-key' })).toBeTruthy());
    expect(b.callsOf('set_hotkey')).toEqual([{ accelerator: 'Ctrl+Alt+KeyK' }]);
    fireEvent.click(button('Continue'));

    const idle = screen.getByLabelText('Ask about idle time after');
    fireEvent.input(idle, { target: { value: '' } });
    expect(settings.get('idle_minutes')).toBe('10');
    fireEvent.input(idle, { target: { value: '500' } });
    expect(settings.get('idle_minutes')).toBe('500');
    fireEvent.click(button('Continue'));

    const remind = screen.getByLabelText('Remind me if no timer is running by');
    fireEvent.input(remind, { target: { value: '17:30' } });
    expect(settings.get('remind_at')).toBe('17:30');
    fireEvent.input(remind, { target: { value: '' } });
    expect(settings.get('remind_at')).toBe('');
    fireEvent.click(button('Continue'));

    expect(screen.getByText('You’re all set')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Continue' })).toBeNull();
    fireEvent.click(button('Finish'));
    await waitFor(() => expect(order).toEqual(['announced', 'finished, onboarding_done 1']));
  });

  it('names a shortcut refused at start-up and one refused now, keeping the previous', async () => {
    walkthrough({ hotkey_error: 'Ctrl+Alt+T is taken by another program.' }, 'The key is unknown.');
    fireEvent.click(button('Get started'));
    expect((await screen.findByRole('alert')).textContent).toBe(
      'That shortcut could not be registered: Ctrl+Alt+T is taken by another program.',
    );
    fireEvent.click(screen.getByLabelText('Start/stop shortcut'));
    fireEvent.keyDown(window, { code: 'KeyJ', key: 'j', ctrlKey: true });
    await waitFor(() =>
      expect(screen.getByRole('alert').textContent).toBe('That shortcut could not be registered: The key is unknown.'),
    );
    expect(screen.getByText('⌃⌥T', { selector: '.walk-key' })).toBeTruthy();
  });
});

describe('WelcomeView', () => {
  it('waits for the browser, shows a failure and signs in again', async () => {
    let answer: { resolve(s: Session): void; reject(e: unknown): void } | null = null;
    const signIn = () => new Promise<Session>((resolve, reject) => (answer = { resolve, reject }));
    render(<WelcomeView session={{ signIn }} />);
    fireEvent.click(button('Sign in'));
    const waiting = button('Waiting for your browser…') as HTMLButtonElement;
    expect(waiting.disabled).toBe(true);
    answer!.reject('The sign-in was cancelled in the browser.');
    expect((await screen.findByRole('alert')).textContent).toBe('The sign-in was cancelled in the browser.');
    fireEvent.click(button('Sign in'));
    expect(screen.queryByRole('alert')).toBeNull();
    answer!.resolve({ access_token: 'a', expires_at: 0, scope: '' });
    await new Promise((r) => setTimeout(r, 0));
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
