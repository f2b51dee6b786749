// A sign-in through the browser stand-in with the get-started window done, and the page's clock
// and running timers; the keyring and the service come from signed-in-world.mjs.
import { installBrowser } from './browser.mjs';
import { assert, assertEqual, invoke, openWindow } from './app.mjs';

export async function signIn(driver, home) {
  await installBrowser(home);
  await openWindow(driver, 'index.html');
  const session = await invoke(driver, 'oauth_login', {
    origin: process.env.TT_E2E_SERVICE_ORIGIN,
    clientId: 'tovarin-desktop',
  });
  assert(session.ok && typeof session.value.access_token === 'string', `sign-in: ${JSON.stringify(session)}`);
  assertEqual(await invoke(driver, 'oauth_has_session'), { ok: true, value: true }, 'signed in');
  // What finishing the get-started window stores.
  assertEqual(await invoke(driver, 'setting_set', { key: 'onboarding_done', value: '1' }), { ok: true, value: null }, 'onboarding done');
}

// The local calendar day of the page.
export const localDay = (driver) =>
  driver.execute(`const d = new Date();
    return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');`);

export const running = async (driver) => {
  await openWindow(driver, 'index.html');
  return (await invoke(driver, 'entries_running')).value ?? [];
};
