// Steps every road through the application shares: the keyring and the loopback service, signing
// in, clicking by text, the local day, screenshots and choosing the theme.
import { spawnSync } from 'node:child_process';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { startFakeService } from '../../fake-service/server.mjs';
import { assert, assertEqual, invoke, openWindow } from './app.mjs';
import { installBrowser } from './browser.mjs';
import { waitFor } from './webdriver.mjs';

// Unlocks a keyring for the session and starts the service on the application's default origin.
export async function startRoad() {
  const keyring = spawnSync('gnome-keyring-daemon', ['--unlock', '--components=secrets'], { input: 'e2e-password' });
  if (keyring.status !== 0) throw new Error(`gnome-keyring-daemon: ${keyring.stderr}`);
  const service = await startFakeService({ port: Number(new URL(process.env.TT_E2E_SERVICE_ORIGIN).port) });
  process.on('exit', () => service.server.close());
  return service;
}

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

export const localDay = (driver) =>
  driver.execute(`const d = new Date();
    return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');`);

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

export async function screenshot(driver, name) {
  const folder = process.env.TT_E2E_SCREENSHOTS;
  if (!folder) return;
  await mkdir(folder, { recursive: true });
  // WebKit's screenshot waits for the page's next drawing, and a page at rest draws nothing: one
  // corner pixel flickers between two transparent colours until the screenshot is taken.
  await driver.execute(`const dot = document.createElement('div');
    dot.id = 'e2e-redraw';
    dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none';
    document.body.append(dot);
    let odd = false;
    window.e2eRedraw = setInterval(() => (dot.style.background = (odd = !odd) ? 'rgba(0,0,0,0.01)' : 'rgba(0,0,0,0)'), 30);`);
  const png = await driver.command('GET', '/screenshot');
  await driver.execute("clearInterval(window.e2eRedraw); document.getElementById('e2e-redraw').remove();");
  await writeFile(join(folder, name), Buffer.from(png, 'base64'));
}

// Chooses the theme as the settings window does: stored, then announced to every window.
export async function useTheme(driver, theme) {
  assertEqual((await invoke(driver, 'setting_set', { key: 'theme', value: theme })).ok, true, 'theme stored');
  assertEqual((await invoke(driver, 'fw:event.emit', { event: 'theme-changed', payload: theme })).ok, true, 'theme announced');
  await waitFor(() => driver.execute('return document.documentElement.dataset.theme === arguments[0];', [theme]), 5000, `the ${theme} theme`);
  await driver.executeAsync('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));');
}

