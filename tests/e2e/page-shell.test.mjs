// The page every window loads, as the real popover shows it: the theme from the store, its mirror
// and "theme-changed"; an uncaught failure drawn as the full-window report and kept in the store.
import { assert, assertEqual, invoke, openWindow } from './lib/app.mjs';
import { waitFor } from './lib/webdriver.mjs';

export const args = ['--automation'];

const heading = 'Tovarin Time could not draw this window.';

// The theme the popover shows once start-up has read the store: the root attribute and the mirror.
async function settledTheme(driver, expected) {
  const read = () =>
    driver.execute(`return { attribute: document.documentElement.getAttribute('data-theme'),
                             mirror: localStorage.getItem('theme') };`);
  await waitFor(async () => JSON.stringify(await read()) === JSON.stringify(expected), 15000, `theme ${JSON.stringify(expected)}`);
}

// Loads the current page again and waits for the new document's bridge.
async function reloadMain(driver) {
  await driver.execute('window.e2eOldDocument = true; location.reload();');
  await waitFor(() => driver.execute('return !window.e2eOldDocument;'), 20000, 'the page to unload');
  await openWindow(driver, 'index.html');
}

function emitTheme(driver, payload) {
  return invoke(driver, 'fw:event.emit', { event: 'theme-changed', payload });
}

async function rootTheme(driver, expected, what) {
  await waitFor(
    async () => (await driver.execute("return document.documentElement.getAttribute('data-theme');")) === expected,
    10000,
    what,
  );
}

// The report as drawn: its text, whether it holds any element, and whether it covers the window
// above everything else.
function readOverlay(driver) {
  return driver.execute(`
    const overlays = document.querySelectorAll('#fatal-overlay');
    if (overlays.length === 0) return null;
    const overlay = overlays[0];
    const box = overlay.getBoundingClientRect();
    const centre = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
    return {
      count: overlays.length,
      text: overlay.textContent,
      elements: overlay.querySelectorAll('*').length,
      covers: box.left === 0 && box.top === 0 && box.width === innerWidth && box.height === innerHeight,
      onTop: centre === overlay,
    };`);
}

async function lastFatal(driver) {
  const answer = await invoke(driver, 'setting_get', { key: 'last_fatal' });
  assert(answer.ok, `setting_get last_fatal: ${JSON.stringify(answer.value)}`);
  return answer.value;
}

// Each failure is raised after the script returns, so it reaches the page's own handlers uncaught.
const failures = [
  {
    name: 'an uncaught error',
    script: "setTimeout(() => { throw new Error('boom <b>bold</b>'); });",
    reason: 'An error was thrown.',
    description: 'Error: boom <b>bold</b>',
  },
  {
    name: 'a rejected promise nothing caught',
    script: "Promise.reject(new TypeError('lost <img src=x onerror=alert(1)>'));",
    reason: 'A promise was rejected and nothing caught it.',
    description: 'TypeError: lost <img src=x onerror=alert(1)>',
  },
];

export const tests = [
  {
    name: 'main paints in the stored theme after a reload and follows theme-changed',
    async run({ driver }) {
      await openWindow(driver, 'index.html');
      await settledTheme(driver, { attribute: null, mirror: 'system' });

      assertEqual(await invoke(driver, 'setting_set', { key: 'theme', value: 'dark' }), { ok: true, value: null }, 'store dark');
      await reloadMain(driver);
      await settledTheme(driver, { attribute: 'dark', mirror: 'dark' });

      await emitTheme(driver, 'light');
      await rootTheme(driver, 'light', 'light from theme-changed');
      await emitTheme(driver, 'sepia');
      await rootTheme(driver, null, 'an unknown theme to read as system');

      // A stale mirror for the next launch; the store still says dark.
      await driver.execute("localStorage.setItem('theme', 'light');");
    },
  },
  {
    name: 'a new launch takes the stored theme over a stale mirror',
    async run({ driver }) {
      await openWindow(driver, 'index.html');
      await settledTheme(driver, { attribute: 'dark', mirror: 'dark' });
      assertEqual(await invoke(driver, 'setting_get', { key: 'theme' }), { ok: true, value: 'dark' }, 'stored theme');
    },
  },
  ...failures.map((failure) => ({
    name: `${failure.name} draws the full-window report and stores it as last_fatal`,
    async run({ driver }) {
      await openWindow(driver, 'index.html');
      await driver.execute(failure.script);
      const overlay = await waitFor(() => readOverlay(driver), 10000, 'the report');
      const expected = `${heading}\n\n${failure.reason}\n\n${failure.description}`;
      assert(overlay.text.startsWith(expected), `report text starts ${JSON.stringify(overlay.text.slice(0, 200))}`);
      assertEqual(
        { count: overlay.count, elements: overlay.elements, covers: overlay.covers, onTop: overlay.onTop },
        { count: 1, elements: 0, covers: true, onTop: true },
        'report drawn as plain text over the whole window',
      );
      await waitFor(async () => (await lastFatal(driver)) === overlay.text, 10000, 'last_fatal to hold the report');

      // A second failure: the first report stays, alone, and so does its stored text. The page's
      // handler runs before the callback, so anything it stored lands before the read below.
      await driver.executeAsync(`const done = arguments[arguments.length - 1];
        setTimeout(() => { throw new Error('second failure'); });
        setTimeout(done);`);
      assertEqual(await readOverlay(driver), overlay, 'report after a second failure');
      assertEqual(await lastFatal(driver), overlay.text, 'last_fatal after a second failure');
    },
  })),
];
