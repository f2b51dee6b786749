// Start-up as a user meets it: the window the sign-in state calls for, a second launch, settings
// from a page, start at login, and a store that cannot be opened.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { assert, assertEqual, invoke, openWindow } from './lib/app.mjs';
import { waitFor } from './lib/webdriver.mjs';

const privateTmp = fileURLToPath(new URL('../private_tmp.sh', import.meta.url));

export const args = ['--automation'];

// A Secret Service on this test file's private session bus, empty until a test signs in.
const keyring = spawnSync('gnome-keyring-daemon', ['--unlock', '--components=secrets'], { input: 'e2e-password' });
if (keyring.status !== 0) throw new Error(`gnome-keyring-daemon: ${keyring.stderr}`);

function storeRefreshToken() {
  const stored = spawnSync(
    'secret-tool',
    ['store', '--label=Tovarin Time', 'service', 'ai.morvik.tovarin.time', 'account', 'refresh_token'],
    { input: 'e2e-refresh-token' },
  );
  assert(stored.status === 0, `secret-tool store: ${stored.stderr}`);
}

async function windowLabels(driver) {
  const labels = [];
  for (const handle of await driver.handles()) {
    await driver.switchTo(handle);
    const href = await driver.execute('return location.href;');
    labels.push(href.includes('?window=') ? href.split('?window=')[1] : 'main');
  }
  return labels.sort();
}

export const tests = [
  {
    name: 'a first launch with an empty store opens welcome',
    async run({ driver }) {
      await openWindow(driver, 'index.html?window=welcome');
      assertEqual(await invoke(driver, 'oauth_has_session'), { ok: true, value: false }, 'signed in');
      assertEqual(await windowLabels(driver), ['main', 'notify', 'welcome'], 'windows');
      await openWindow(driver, 'index.html');
      assertEqual(await invoke(driver, 'fw:window.is_visible'), { ok: true, value: false }, 'main shown at start');
      storeRefreshToken();  // for the launches that follow
    },
  },
  {
    name: 'with a sign-in in the keychain and onboarding not done, getstarted opens',
    async run({ driver }) {
      await openWindow(driver, 'index.html?window=getstarted');
      assertEqual(await invoke(driver, 'oauth_has_session'), { ok: true, value: true }, 'signed in');
      assertEqual(await windowLabels(driver), ['getstarted', 'main', 'notify'], 'windows');
    },
  },
  {
    name: 'a second launch exits 0 and shows main',
    async run({ driver, binary }) {
      await openWindow(driver, 'index.html');
      assertEqual(await invoke(driver, 'fw:window.is_visible'), { ok: true, value: false }, 'main before');
      const second = spawnSync(binary, [], { env: process.env, timeout: 20000 });
      assertEqual(second.status, 0, `second launch status (${second.stderr})`);
      await waitFor(async () => (await invoke(driver, 'fw:window.is_visible')).value === true, 10000, 'main to show');
    },
  },
  {
    name: 'setting_set then setting_get round-trips from a page',
    async run({ driver }) {
      await openWindow(driver, 'index.html');
      assertEqual(await invoke(driver, 'setting_get', { key: 'e2e_round_trip' }), { ok: true, value: null }, 'before');
      assertEqual(await invoke(driver, 'setting_set', { key: 'e2e_round_trip', value: 'kept ✓' }), { ok: true, value: null }, 'set');
      assertEqual(await invoke(driver, 'setting_get', { key: 'e2e_round_trip' }), { ok: true, value: 'kept ✓' }, 'after');
      const rejected = await invoke(driver, 'setting_set', { key: 'e2e_round_trip', value: 5 });
      assert(!rejected.ok && String(rejected.value).includes('"value"'), `wrong type: ${JSON.stringify(rejected)}`);
      assertEqual(await invoke(driver, 'setting_get', { key: 'e2e_round_trip' }), { ok: true, value: 'kept ✓' }, 'unchanged');
    },
  },
  {
    name: 'start at login writes and removes the autostart entry',
    async run({ driver, home }) {
      await openWindow(driver, 'index.html?window=getstarted');
      const entry = join(home, '.config', 'autostart', 'ai.morvik.tovarin.time.desktop');
      assertEqual(await invoke(driver, 'fw:autostart.enable'), { ok: true, value: null }, 'enable');
      assert(existsSync(entry), `${entry} written`);
      assertEqual(await invoke(driver, 'fw:autostart.is_enabled'), { ok: true, value: true }, 'enabled');
      assertEqual(await invoke(driver, 'fw:autostart.disable'), { ok: true, value: null }, 'disable');
      assert(!existsSync(entry), `${entry} removed`);
    },
  },
  {
    name: 'a store file that cannot be opened ends the application with its cause',
    async run({ binary }) {
      // A home of its own whose store path is a folder, and a /tmp of its own so that the running
      // instance's socket does not take the launch over (the home lies outside that /tmp).
      const home = mkdtempSync('/var/tmp/tovarin-broken-home.');
      mkdirSync(join(home, '.local', 'share', 'ai.morvik.tovarin.time', 'time.sqlite'), { recursive: true });
      const run = spawnSync(
        'unshare',
        ['--mount', '--propagation', 'private', 'sh', privateTmp, binary],
        { env: { ...process.env, HOME: home }, timeout: 30000, encoding: 'utf8' },
      );
      rmSync(home, { recursive: true, force: true });
      assert(run.status !== 0 && run.status !== null, `exit status ${run.status}: ${run.stderr}`);
      assert(
        run.stderr.includes('Failed to setup app: error encountered during setup hook: unable to open database file'),
        `stderr: ${run.stderr}`,
      );
    },
  },
];
