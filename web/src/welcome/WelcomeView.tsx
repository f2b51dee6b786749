// The sign-in window `welcome`: one button that signs in through the browser.
import { useState } from 'preact/hooks';
import { errorText } from '../native/bridge';
import type { SessionClient } from '../session/session';
import { BrandMark } from './BrandMark';
import './welcome.css';

export function WelcomeView({ session }: { session: Pick<SessionClient, 'signIn'> }) {
  const [waiting, setWaiting] = useState(false);
  const [error, setError] = useState('');

  // On success the shell closes this window and opens what comes next; nothing changes here.
  const signIn = async () => {
    setError('');
    setWaiting(true);
    try {
      await session.signIn();
    } catch (e) {
      setError(errorText(e));
      setWaiting(false);
    }
  };

  return (
    <main class="greeting">
      <BrandMark />
      <h1 class="greeting-title">Welcome to Tovarin Time</h1>
      <p class="greeting-text">Track time against your tickets and projects, right from your menu bar.</p>
      <button type="button" class="accent greeting-main" disabled={waiting} onClick={() => void signIn()}>
        {waiting ? 'Waiting for your browser…' : 'Sign in'}
      </button>
      <p class="note greeting-hint">Your browser opens to confirm it’s you — come back here once you’re signed in.</p>
      {error && (
        <p class="err greeting-error" role="alert">
          {error}
        </p>
      )}
    </main>
  );
}
