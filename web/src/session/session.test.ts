import { describe, expect, it } from 'vitest';
import { FakeBridge } from '../native/testing/fakeBridge';
import { SessionClient } from './session';

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

const now = 1_000_000;

describe('SessionClient.currentAccessToken', () => {
  it('shares one pending refresh between callers and uses the new session while valid', async () => {
    const bridge = new FakeBridge();
    const refresh = deferred<unknown>();
    bridge.on('oauth_refresh', () => refresh.promise);
    const client = new SessionClient(bridge, () => now, 'https://svc.test');
    const first = client.currentAccessToken();
    const second = client.currentAccessToken();
    refresh.resolve({ access_token: 'A', expires_at: now + 3600, scope: 's' });
    expect(await Promise.all([first, second])).toEqual(['A', 'A']);
    expect(await client.currentAccessToken()).toBe('A');
    expect(bridge.callsOf('oauth_refresh')).toEqual([{ origin: 'https://svc.test', clientId: 'tovarin-desktop' }]);
  });

  it.each([
    [59, 2],
    [60, 2],
    [61, 1],
  ])('a session expiring in %i s causes %i refreshes', async (ahead, refreshes) => {
    const bridge = new FakeBridge().on('oauth_refresh', () => ({ access_token: 'T', expires_at: now + ahead, scope: '' }));
    const client = new SessionClient(bridge, () => now);
    await client.currentAccessToken();
    await client.currentAccessToken();
    expect(bridge.callsOf('oauth_refresh')).toHaveLength(refreshes);
  });

  it('passes a failed refresh to every waiter and tries again afterwards', async () => {
    const bridge = new FakeBridge();
    let fail = true;
    bridge.on('oauth_refresh', () => {
      if (fail) throw 'Not signed in.';
      return { access_token: 'B', expires_at: now + 3600, scope: '' };
    });
    const client = new SessionClient(bridge, () => now);
    const results = await Promise.allSettled([client.currentAccessToken(), client.currentAccessToken()]);
    expect(results.map((r) => (r.status === 'rejected' ? r.reason : r.value))).toEqual(['Not signed in.', 'Not signed in.']);
    expect(bridge.callsOf('oauth_refresh')).toHaveLength(1);
    fail = false;
    expect(await client.currentAccessToken()).toBe('B');
  });
});

describe('SessionClient sign-in and sign-out', () => {
  it('caches the signed-in session, forgets it on sign-out and asks for user info with a token', async () => {
    const bridge = new FakeBridge()
      .on('oauth_login', () => ({ access_token: 'L', expires_at: now + 3600, scope: '' }))
      .on('oauth_sign_out', () => null)
      .on('oauth_refresh', () => ({ access_token: 'R', expires_at: now + 3600, scope: '' }))
      .on('oauth_userinfo', (args) => ({ name: String(args.accessToken), email: null }));
    const client = new SessionClient(bridge, () => now, 'https://svc.test');
    await client.signIn();
    expect(await client.userInfo()).toEqual({ name: 'L', email: null });
    await client.signOut();
    expect(await client.currentAccessToken()).toBe('R');
    expect(bridge.callsOf('oauth_sign_out')).toEqual([{ origin: 'https://svc.test', clientId: 'tovarin-desktop' }]);
  });

  it('announces and hears "session-changed"; an early unsubscribe never delivers', async () => {
    const bridge = new FakeBridge();
    const client = new SessionClient(bridge, () => now);
    const heard: string[] = [];
    const early = client.onSessionChanged(() => heard.push('early'));
    early();
    const live = client.onSessionChanged(() => heard.push('live'));
    await live.ready;
    await client.announceSessionChanged();
    bridge.deliver('session-changed');
    expect(heard).toEqual(['live']);
    expect(bridge.sent).toEqual([{ label: null, event: 'session-changed', payload: null }]);
    expect(bridge.listenerCount('session-changed')).toBe(1);
    live();
    expect(bridge.listenerCount('session-changed')).toBe(0);
  });
});
