// The shell around the popover on a real desktop: xfce4-panel's tray (a StatusNotifierItem host)
// and trayer (an XEmbed tray) started in this sandbox, openbox as the window manager, and the
// application driven by its tray item, its menu, its bubbles, its shortcuts and its links.
import { assert, assertEqual, invoke, openWindow } from './lib/app.mjs';
import { signIn } from './lib/session.mjs';
import { startSignInWorld } from './lib/signed-in-world.mjs';
import {
  clickMenuItem, itemLabel, run, watcherRuns, itemName, itemPixmapSize, overlap, panelHeight, screenshotRoot, startPanel,
  startTrayer, startWindowManager, windowFrames, xdotool,
} from './lib/tray-host.mjs';
import { click } from './lib/ui.mjs';
import { waitFor } from './lib/webdriver.mjs';

export const args = ['--automation'];

await startSignInWorld();
startWindowManager();
const panel = await startPanel(process.env.HOME);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const screenWidth = 1920;

async function mainState(driver) {
  await openWindow(driver, 'index.html');
  const visible = (await invoke(driver, 'fw:window.is_visible')).value;
  const at = await driver.execute('return [window.screenX, window.screenY, window.outerWidth];');
  return { visible, x: at[0], y: at[1], width: at[2] };
}

// Records the events the popover receives, from now on.
async function recordEvents(driver, names) {
  await openWindow(driver, 'index.html');
  await driver.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.__seen = window.__seen || [];
     Promise.all(arguments[0].map((name) => window.nativeBridge.listen(name, (payload) => window.__seen.push([name, payload])))).then(() => done());`,
    [names],
  );
}
async function seen(driver, name) {
  await openWindow(driver, 'index.html');
  return (await driver.execute('return window.__seen || [];')).filter(([n]) => n === name).map(([, e]) => e.payload);
}

// The popover and the entry form as the X server shows them: side by side, touching, neither over the other.
async function lookAtFormBesidePopover(driver) {
  await waitFor(async () => (await invoke(driver, 'fw:window.is_visible')).value === true, 10000, 'the entry form');
  await waitFor(() => driver.execute('return document.querySelector(".entry-card") !== null;'), 10000, 'the form card');
  await sleep(400);  // past the card's opening animation
  await screenshotRoot('entry-beside-popover.png');
  const [form] = windowFrames('New Time Entry');
  const popover = windowFrames('Tovarin Time').find((w) => w.width >= 400 && w.height >= 400);
  assert(form && popover, `both windows on screen: ${JSON.stringify({ form, popover })}`);
  assert(!overlap(form, popover), `the form stands beside the popover, not over it: ${JSON.stringify({ form, popover })}`);
  assertEqual(form.x + form.width, popover.x, 'the form ends where the popover begins');
  assertEqual([form.y, form.height], [popover.y, popover.height], 'the form as tall as the popover, level with it');
}

async function startTimer(driver, { look = false } = {}) {
  await openWindow(driver, 'index.html');
  await click(driver, 'button', '+ Add', 'the add button');
  await openWindow(driver, 'index.html?window=entry');
  if (look) await lookAtFormBesidePopover(driver);
  await click(driver, 'button[aria-label="Project"]', null, 'the project picker');
  await click(driver, '.picker-item', 'Website', 'the project Website');
  await click(driver, '.entry-buttons button.accent', 'Start', 'the start button');
  await openWindow(driver, 'index.html');
  await waitFor(async () => ((await invoke(driver, 'entries_running')).value ?? []).length === 1, 20000, 'the timer to run');
}

const bubbles = {
  idle: {
    title: 'You were away for 12 minutes',
    body: 'Keep the time on Website, or take it off the timer?',
    actions: [{ id: 'keep', label: 'Keep', primary: true }, { id: 'discard', label: 'Discard' }],
  },
  reminder: {
    title: 'No timer is running',
    body: 'Start one so today’s work is counted.',
    actions: [{ id: 'open', label: 'Open timer', primary: true, target: 'timer' }],
  },
  conflict: {
    title: 'An entry was refused',
    body: 'The service refused “Website, 1.50”: the project is archived.',
    actions: [{ id: 'retry', label: 'Send it again', primary: true }, { id: 'edit', label: 'Edit' }],
  },
  suggestion: {
    title: 'Make a rule for Mail?',
    body: 'You spent 0.75 hours in Mail today, always on Website.',
    actions: [{ id: 'rule', label: 'Make rule', primary: true }, { id: 'ignore', label: 'Not now' }],
  },
};

async function showPopover(driver) {
  await openWindow(driver, 'index.html');
  if ((await invoke(driver, 'fw:window.is_visible')).value !== true) await invoke(driver, 'toggle_window');
  await waitFor(async () => (await mainState(driver)).visible, 10000, 'the popover to show');
}

export const tests = [
  {
    name: 'the item registers, its badge follows the time, a click opens the popover under it, and its menu acts',
    async run({ driver, home }) {
      const name = await waitFor(async () => itemName(), 20000, 'the tray item on the bus');
      await signIn(driver, home);
      // What the sign-in window announces once it is done.
      await driver.executeAsync("window.nativeBridge.emit('session-changed', null).then(arguments[arguments.length - 1]);");
      await waitFor(async () => itemLabel(name) === '0.00', 20000, 'the idle badge');
      const idle = itemPixmapSize(name);
      assert(idle && idle.width > idle.height * 2, `a wide idle badge: ${JSON.stringify(idle)}`);
      await screenshotRoot('tray-idle.png');

      xdotool('mousemove', screenWidth - 8, panelHeight / 2, 'click', 1);
      const shown = await waitFor(async () => {
        const state = await mainState(driver);
        return state.visible ? state : null;
      }, 10000, 'the popover after a click on the item');
      assert(Math.abs(shown.y - panelHeight) <= 2, `the popover opens right under the panel: ${JSON.stringify(shown)}`);
      assert(shown.x + shown.width >= screenWidth - 20, `the popover stands under the item at the right: ${JSON.stringify(shown)}`);

      await startTimer(driver, { look: true });
      await waitFor(async () => (itemPixmapSize(name)?.width ?? 0) > idle.width, 10000, 'the stop square in the badge');
      await screenshotRoot('tray-running.png');

      // The panel tells only the pointer's position: a click on the badge toggles, it never stops.
      await recordEvents(driver, ['tray-stop', 'detached']);
      const before = (await mainState(driver)).visible;
      xdotool('mousemove', screenWidth - 8, panelHeight / 2, 'click', 1);
      await waitFor(async () => (await mainState(driver)).visible !== before, 10000, 'a toggle of the popover');
      assertEqual(await seen(driver, 'tray-stop'), [], 'no guessed stop');

      await clickMenuItem(name, 'Detach Window');
      await waitFor(async () => (await invoke(driver, 'window_detached')).value === true, 10000, 'detached from the menu');
      assert((await mainState(driver)).visible, 'a detached popover comes to the front');
      await screenshotRoot('popover-detached.png');
      await clickMenuItem(name, 'Detach Window');
      await waitFor(async () => (await invoke(driver, 'window_detached')).value === false, 10000, 'attached again');
      await waitFor(async () => Math.abs((await mainState(driver)).y - panelHeight) <= 2, 10000, 'back under the panel');

      await clickMenuItem(name, 'Settings\u2026');
      await openWindow(driver, 'index.html?window=settings');
      await openWindow(driver, 'index.html');
      await click(driver, '.timer-stop', null, 'the stop button');
      await waitFor(async () => ((await invoke(driver, 'entries_running')).value ?? []).length === 0, 20000, 'the timer to stop');
      await waitFor(async () => itemPixmapSize(name)?.width === idle.width, 10000, 'the badge without the stop square');
    },
  },
  {
    name: 'bubbles without focus answer into the popover, the shortcuts act, links open the form',
    async run({ driver }) {
      await waitFor(async () => itemName(), 20000, 'the tray item on the bus');
      await showPopover(driver);
      const shown = await mainState(driver);
      assert(Math.abs(shown.y - panelHeight) <= 2, `before any click the popover opens under the panel: ${JSON.stringify(shown)}`);
      await recordEvents(driver, ['notification-closed', 'hotkey']);

      for (const [kind, bubble] of Object.entries(bubbles)) {
        await openWindow(driver, 'index.html');
        assertEqual((await invoke(driver, 'notify', { bubble: { kind, ...bubble } })).ok, true, `posting ${kind}`);
        await openWindow(driver, 'index.html?window=notify');
        await waitFor(() => driver.execute('return document.querySelectorAll(".bubble").length === 1 && document.querySelector(".bubble-title").textContent === arguments[0];', [bubble.title]), 10000, `the ${kind} bubble`);
        await waitFor(async () => (await invoke(driver, 'fw:window.is_visible')).value === true, 10000, `the ${kind} bubble window`);
        assertEqual((await invoke(driver, 'fw:window.is_focused')).value, false, 'the bubble window never takes the focus');
        await sleep(400);  // the glide into place
        await screenshotRoot(`bubble-${kind}.png`);
        await click(driver, '.bubble-actions button', bubble.actions[0].label, `the ${kind} bubble's first button`);
        await waitFor(async () => (await seen(driver, 'notification-closed')).some((c) => c.kind === kind && c.action === bubble.actions[0].id), 10000, `the ${kind} answer in the popover`);
      }
      await openWindow(driver, 'index.html?window=notify');
      await waitFor(async () => (await invoke(driver, 'fw:window.is_visible')).value === false, 10000, 'the bubble window hidden once the queue is empty');

      // The default shortcuts from any application.
      xdotool('key', 'ctrl+alt+t');
      await waitFor(async () => (await seen(driver, 'hotkey')).length === 1, 10000, 'the start/stop shortcut');
      await invoke(driver, 'hide_window');
      await sleep(500);  // past the guard of a hide on focus loss
      xdotool('key', 'ctrl+shift+e');
      await waitFor(async () => (await mainState(driver)).visible, 10000, 'the show/hide shortcut');

      // Links reach the running instance: a good one opens the pre-filled form, a bad one nothing.
      run('xdg-open', ['tovarin-time://entry?day=2025-02-28&seconds=5400&notes=Call+from+a+link']);
      await openWindow(driver, 'index.html?window=entry');
      await waitFor(async () => (await invoke(driver, 'fw:window.is_visible')).value === true, 15000, 'the entry form from a link');
      await waitFor(() => driver.execute('return [...document.querySelectorAll("textarea, input")].some((e) => e.value === "Call from a link");'), 10000, 'the link\'s notes in the form');
      await click(driver, '.entry-buttons button', 'Cancel', 'the cancel button');
      await waitFor(async () => (await invoke(driver, 'fw:window.is_visible')).value === false, 10000, 'the form closed');
      run('xdg-open', ['tovarin-time://entry?day=2025-02-29&seconds=5400&notes=Impossible+day']);
      await sleep(2000);
      await openWindow(driver, 'index.html?window=entry');
      assertEqual((await invoke(driver, 'fw:window.is_visible')).value, false, 'a bad link opens nothing');
    },
  },
  {
    name: 'without a watcher the item docks in an XEmbed tray, where a click toggles and the stop square stops',
    async run({ driver }) {
      await waitFor(async () => itemName(), 20000, 'the tray item on the bus');
      panel.kill();
      await waitFor(async () => !watcherRuns(), 10000, 'the panel gone');
      startTrayer();
      await sleep(2000);
      await screenshotRoot('xembed-idle.png');
      const icon = [screenWidth - panelHeight, 0];  // trayer's one square at the right end
      await openWindow(driver, 'index.html');
      const before = (await mainState(driver)).visible;
      xdotool('mousemove', icon[0] + panelHeight - 3, panelHeight / 2, 'click', 1);
      await waitFor(async () => (await mainState(driver)).visible !== before, 10000, 'a toggle from the XEmbed icon');

      await startTimer(driver);
      await sleep(1500);
      await screenshotRoot('xembed-running.png');
      xdotool('mousemove', icon[0] + 6, panelHeight / 2, 'click', 1);
      await waitFor(async () => ((await invoke(driver, 'entries_running')).value ?? []).length === 0, 10000, 'the stop square to stop the timer');
    },
  },
];
