// The window's signed-in session: one cached access token and at most one pending refresh.
import { subscribe, type NativeBridge, type Subscription } from '../native/bridge';
import { serviceOrigin, signInClientId } from '../native/origin';
import type { Session, UserInfo } from '../native/types';

/** Seconds before expiry at which a cached token is no longer used. */
export const refreshMargin = 60;

export const sessionChanged = 'session-changed';

/** Unix seconds, fraction dropped. */
export type Clock = () => number;

export const systemClock: Clock = () => Math.floor(Date.now() / 1000);

export class SessionClient {
  private cached: Session | null = null;
  private pending: Promise<Session> | null = null;

  constructor(
    private readonly bridge: NativeBridge,
    private readonly now: Clock = systemClock,
    private readonly origin: string = serviceOrigin,
  ) {}

  hasSession(): Promise<boolean> {
    return this.bridge.invoke('oauth_has_session') as Promise<boolean>;
  }

  async signIn(): Promise<Session> {
    const session = (await this.bridge.invoke('oauth_login', this.signInArgs())) as Session;
    this.cached = session;
    return session;
  }

  async currentAccessToken(): Promise<string> {
    if (this.cached && this.cached.expires_at - refreshMargin > this.now()) return this.cached.access_token;
    if (!this.pending) {
      this.pending = (this.bridge.invoke('oauth_refresh', this.signInArgs()) as Promise<Session>).then(
        (session) => {
          this.cached = session;
          this.pending = null;
          return session;
        },
        (error: unknown) => {
          this.pending = null;
          throw error;
        },
      );
    }
    return (await this.pending).access_token;
  }

  async signOut(): Promise<void> {
    this.cached = null;
    await this.bridge.invoke('oauth_sign_out', this.signInArgs());
  }

  async userInfo(): Promise<UserInfo> {
    const accessToken = await this.currentAccessToken();
    return (await this.bridge.invoke('oauth_userinfo', { origin: this.origin, accessToken })) as UserInfo;
  }

  announceSessionChanged(): Promise<void> {
    return this.bridge.emit(sessionChanged, null);
  }

  onSessionChanged(callback: () => void): Subscription {
    return subscribe(this.bridge, sessionChanged, () => callback());
  }

  private signInArgs() {
    return { origin: this.origin, clientId: signInClientId };
  }
}
