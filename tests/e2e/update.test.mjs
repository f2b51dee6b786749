// Self-update end to end: the application runs from a folder laid out by `cmake --install`, the
// loopback service's feed offers nothing (204) or a newer signed release; the update window opens,
// installs with progress into that folder and restarts into the new version. With "auto_update"
// "1" it installs without a click and waits on "Restart now". Screenshots of the window's steps.
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, readlinkSync } from 'node:fs';
import { join } from 'node:path';
import { startFakeService } from '../fake-service/server.mjs';
import { applicationProcess, assert, assertEqual, invoke, openWindow, processEnded } from './lib/app.mjs';
import { installApplication, makeRelease } from './lib/release.mjs';
import { click, screenshot, useTheme } from './lib/ui.mjs';
import { waitFor } from './lib/webdriver.mjs';

export const args = ['--automation'];

const service = await startFakeService({ port: Number(new URL(process.env.TT_E2E_SERVICE_ORIGIN).port) });
process.on('exit', () => service.server.close());
const releases = service.releases;

const folder = installApplication(join(process.env.HOME, 'Applications'));
const executable = join(folder, 'tovarin-time');
// Every test starts the installed application.
process.env.TT_E2E_BINARY = executable;
const release = makeRelease(folder, '1.0.45', '1.0.46');
const archiveName = 'tovarin-time_1.0.46_linux-x86_64.tar.gz';

function offer(pace = {}) {
  releases.publish(archiveName, release.bytes, pace);
  releases.manifest = {
    version: 'v1.0.46',
    notes: 'Timers survive a restart.\nFaster week view.',
    pub_date: '2026-12-20T09:00:00Z',
    platforms: {
      'linux-x86_64-app': { url: `${service.origin}/releases/${archiveName}`, signature: release.signature },
    },
  };
}

const versionOf = () => execFileSync(executable, ['--version']).toString().trim();
const sessionsOf = (version) =>
  releases.reports.flatMap((r) => r.envelope.items).filter((i) => i.type === 'session' && i.payload.attrs?.release === `tovarin-time@${version}`);

async function updateWindow(driver) {
  await openWindow(driver, 'index.html?window=update');
  await waitFor(() => driver.execute("return [...document.querySelectorAll('button')].some((b) => b.textContent === 'Install' || b.textContent === 'Restart now');"), 20000, 'the update panel');
}

const text = (driver) => driver.execute('return document.body.innerText;');

// Waits for `wanted` in the window; an install failure ends the wait with its text.
async function waitForText(driver, wanted, what) {
  await waitFor(async () => {
    const shown = await text(driver);
    if (shown.includes('could not be installed') && !wanted.includes('could not be installed')) throw new Error(shown);
    return shown.includes(wanted);
  }, 60000, what).catch(async (error) => {
    throw new Error(`${error.message}; the window shows: ${await text(driver)}`);
  });
}

export const tests = [
  {
    name: 'a feed without an update (204) opens no window, and the installed folder runs its version',
    async run({ driver }) {
      releases.manifest = null;
      assertEqual(versionOf(), 'Tovarin Time 1.0.45', 'installed version');
      await openWindow(driver, 'index.html');
      await waitFor(async () => releases.feedRequests.length > 0, 20000, 'the start-up check');
      const request = releases.feedRequests.at(-1);
      assert(/^\/api\/desktop\/updates\/linux\/[a-z0-9_]+\/1\.0\.45$/.test(request.path) && request.query === '?bundle=app', `feed request ${JSON.stringify(request)}`);
      assertEqual(await invoke(driver, 'fw:updater.check'), { ok: true, value: null }, 'check answer');
      const pages = [];
      for (const handle of await driver.handles()) {
        await driver.switchTo(handle);
        pages.push(await driver.execute('return location.search;'));
      }
      assert(!pages.includes('?window=update'), `no update window: ${pages}`);
      // The settings window's Updates row says so when asked.
      await openWindow(driver, 'index.html');
      assertEqual((await invoke(driver, 'open_settings')).ok, true, 'open_settings');
      await openWindow(driver, 'index.html?window=settings');
      await click(driver, 'button[role="tab"]', 'General', 'the General tab');
      await click(driver, 'button', 'Check for Updates', 'Check for Updates');
      await waitFor(async () => (await text(driver)).includes('You\u2019re up to date.'), 20000, 'the up-to-date note');
      assert((await text(driver)).includes('Tovarin Time v1.0.45 \u2014 checked when the app starts'), 'the version note');
      await driver.execute("document.querySelector('.updates-row').scrollIntoView({ block: 'center' });");
      for (const theme of ['light', 'dark']) {
        await useTheme(driver, theme);
        await screenshot(driver, `updates-row-${theme}.png`);
      }
    },
  },
  {
    name: 'a newer release opens the update window, installs with progress and restarts into it',
    async run({ driver }) {
      const app = applicationProcess(executable);
      assert(app, 'the running application');
      offer({ chunkDelayMs: 200, slowChunks: 40 });
      // The popover checks when its view starts.
      await openWindow(driver, 'index.html');
      await driver.execute('location.reload();');
      await updateWindow(driver);
      const ready = await text(driver);
      assert(ready.includes('Update available — 1.0.46') && ready.includes('Timers survive a restart.'), ready);
      for (const theme of ['light', 'dark']) {
        await useTheme(driver, theme);
        await screenshot(driver, `update-ready-${theme}.png`);
      }
      await click(driver, 'button', 'Install', 'Install');
      await waitFor(() => driver.execute("return document.querySelector('[role=progressbar]')?.getAttribute('aria-valuenow') > 0;"), 20000, 'download progress');
      const installing = await text(driver);
      assert(installing.includes('Updating — 1.0.46') && installing.includes('Keep working'), installing);
      for (const theme of ['light', 'dark']) {
        await useTheme(driver, theme);
        await screenshot(driver, `update-installing-${theme}.png`);
      }
      await waitForText(driver, 'Installed. Restart to finish.', 'the install');
      for (const theme of ['light', 'dark']) {
        await useTheme(driver, theme);
        await screenshot(driver, `update-installed-${theme}.png`);
      }
      assertEqual(versionOf(), 'Tovarin Time 1.0.46', 'the folder holds the new version');
      assert(readdirSync(join(folder, '..')).length === 1, 'nothing left beside the folder');
      // The popover's next check does not open the window again in this run.
      assertEqual((await invoke(driver, 'open_update')).ok, true, 'open_update');

      assert(readlinkSync(`${app.proc}/exe`).endsWith('(deleted)'), 'the old executable was replaced');
      // The click replaces the process, so the script returns before it clicks.
      await driver.execute(`const button = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Restart now');
        setTimeout(() => button.click(), 100);`);
      // The restarted process runs the installed executable (not the deleted one) and reports its session.
      await waitFor(async () => sessionsOf('1.0.46').length > 0, 30000, 'the new version to start');
      assertEqual(readlinkSync(`${app.proc}/exe`), executable, 'restarted from the installed path');
      const cmdline = readFileSync(`${app.proc}/cmdline`, 'utf8').split('\0');
      assert(!cmdline.some((a) => a.startsWith('tovarin-time:')), `no scheme arguments: ${cmdline}`);
      releases.manifest = null;
      // The next test starts its own instance (the restarted one may have ended with its driver).
      try {
        process.kill(app.pid, 'SIGKILL');
      } catch (error) {
        if (error.code !== 'ESRCH') throw error;
      }
      await waitFor(async () => processEnded(app), 10000, 'the restarted application to quit');
    },
  },
  {
    name: 'with automatic updates on, the update installs without a click and waits on Restart now',
    async run({ driver }) {
      // The setting first: a window opened by this start's own check must find it on.
      await openWindow(driver, 'index.html');
      assertEqual((await invoke(driver, 'setting_set', { key: 'auto_update', value: '1' })).ok, true, 'auto_update on');
      // The installed folder holds 1.0.46 now: offer the next one.
      const next = makeRelease(folder, '1.0.46', '1.0.47');
      releases.publish('next.tar.gz', next.bytes);
      releases.manifest = { version: '1.0.47', url: `${service.origin}/releases/next.tar.gz`, signature: next.signature };
      // What the popover's daily check does when it finds the update.
      await openWindow(driver, 'index.html');
      assertEqual((await invoke(driver, 'open_update')).ok, true, 'open_update');
      await updateWindow(driver);
      await waitForText(driver, 'Installed. Restart to finish.', 'the automatic install');
      assertEqual(versionOf(), 'Tovarin Time 1.0.47', 'installed without a click');
      assert(!(await text(driver)).includes('Updating'), 'waiting on Restart now');
    },
  },
  {
    name: 'a release with a bad signature is refused and the installed folder keeps running',
    async run({ driver }) {
      const before = versionOf();
      const next = makeRelease(folder, before.slice(-6), '1.0.99');
      releases.publish('bad.tar.gz', next.bytes);
      releases.manifest = { version: '1.0.99', url: `${service.origin}/releases/bad.tar.gz`, signature: release.signature };
      await updateWindow(driver);
      await click(driver, 'button', 'Install', 'Install');
      await waitFor(async () => (await text(driver)).includes('The update could not be installed: '), 30000, 'the refusal');
      const shown = await text(driver);
      assert(shown.includes('does not match'), shown);
      assertEqual(versionOf(), before, 'the installed version stays');
      // The settings window's row shows the same release with its panel.
      await openWindow(driver, 'index.html');
      assertEqual((await invoke(driver, 'open_settings')).ok, true, 'open_settings');
      await openWindow(driver, 'index.html?window=settings');
      await click(driver, 'button[role="tab"]', 'General', 'the General tab');
      await waitFor(async () => (await text(driver)).includes('Update available \u2014 1.0.99'), 20000, 'the row\u2019s panel');
      await driver.execute("document.querySelector('.updates-panel').scrollIntoView({ block: 'center' });");
      for (const theme of ['light', 'dark']) {
        await useTheme(driver, theme);
        await screenshot(driver, `updates-row-offer-${theme}.png`);
      }
    },
  },
];
