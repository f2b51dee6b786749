// Steps of a signed-in session shared by the end-to-end tests: clicking by text, signing in through
// the browser and the loopback callback, and showing the popover.
import { installBrowser } from './browser.mjs';
import { assert, assertEqual, invoke, openWindow } from './app.mjs';
import { waitFor } from './webdriver.mjs';

// Clicks the first enabled element matching `selector` (and `text`, when given) once it exists.
export async function click(driver, selector, text, what) {
  await waitFor(
    () =>
      driver.execute(
        `const found = [...document.querySelectorAll(arguments[0])]
           .find((e) => arguments[1] === null || e.textContent.trim() === arguments[1]);
         if (!found || found.disabled) return false;
         found.click();
         return true;`,
        [selector, text ?? null],
      ),
    20000,
    what,
  );
}

// Signs in against the loopback service and marks onboarding done, as the get-started window does.
export async function signIn(driver, home) {
  await installBrowser(home);
  await openWindow(driver, 'index.html');
  const session = await invoke(driver, 'oauth_login', {
    origin: process.env.TT_E2E_SERVICE_ORIGIN,
    clientId: 'tovarin-desktop',
  });
  assert(session.ok && typeof session.value.access_token === 'string', `sign-in: ${JSON.stringify(session)}`);
  assertEqual(await invoke(driver, 'oauth_has_session'), { ok: true, value: true }, 'signed in');
  assertEqual(await invoke(driver, 'setting_set', { key: 'onboarding_done', value: '1' }), { ok: true, value: null }, 'onboarding done');
}
