// The Account tab: who is signed in, and signing out or in.
import { useState } from 'preact/hooks';
import { errorText } from '../native/bridge';
import { Form, Note, Row } from './form';
import type { TabProps } from './tabProps';

export function AccountTab({ s, values: v, apply }: TabProps) {
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);

  const signOut = async () => {
    setBusy(true);
    try {
      await s.session.signOut();
    } catch {
      setBusy(false);
      return;
    }
    setBusy(false);
    apply({ signedIn: false, user: null });
    void s.session.announceSessionChanged().catch(() => undefined);
  };

  const signIn = async () => {
    setError('');
    setBusy(true);
    try {
      await s.session.signIn();
    } catch (e) {
      setBusy(false);
      setError(errorText(e));
      return;
    }
    setBusy(false);
    apply({ signedIn: true });
    apply({ user: await s.session.userInfo().catch(() => null) });
    void s.session.announceSessionChanged().catch(() => undefined);
  };

  if (v.signedIn) {
    const name = v.user?.name || '';
    const email = v.user?.email || '';
    return (
      <Form>
        <Row label={name || email ? 'Signed in as' : 'Account'}>
          {name && <div class="settings-name">{name}</div>}
          {email && <Note>{email}</Note>}
          {!name && !email && <Note>Signed in.</Note>}
          <button type="button" disabled={busy} onClick={() => void signOut()}>
            Sign out
          </button>
        </Row>
      </Form>
    );
  }
  return (
    <Form>
      <Row label="Account">
        <Note>Not signed in.</Note>
        <button type="button" class="accent" disabled={busy} onClick={() => void signIn()}>
          Sign in
        </button>
        {error && (
          <p class="err" role="alert">
            {error}
          </p>
        )}
      </Row>
    </Form>
  );
}
