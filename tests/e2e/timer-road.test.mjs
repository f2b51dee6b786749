// The main road of a new user: sign in through the browser and the loopback callback, open the
// popover, run a timer on a project, add a manual entry through the form, and find both entries on
// the service with their seconds, days and idempotency keys; with the service down the same steps
// are kept locally and reach the service once it is back. Runs in a network namespace of its own
// (see CMakeLists.txt), so the service listens on the application's default origin.
import { assert, assertEqual, invoke, openWindow } from './lib/app.mjs';
import { localDay, running, signIn } from './lib/session.mjs';
import { startSignInWorld } from './lib/signed-in-world.mjs';
import { click, screenshot, useTheme } from './lib/ui.mjs';
import { waitFor } from './lib/webdriver.mjs';

export const args = ['--automation'];

const service = await startSignInWorld();

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const timerSeconds = 3;

async function entriesOfToday(driver) {
  await openWindow(driver, 'index.html');
  const answer = await invoke(driver, 'entries_for_day', { spentOn: await localDay(driver) });
  assert(answer.ok, `entries_for_day: ${JSON.stringify(answer)}`);
  return answer.value.filter((e) => !e.deleted);
}

async function showPopover(driver) {
  await openWindow(driver, 'index.html');
  if ((await invoke(driver, 'fw:window.is_visible')).value !== true) {
    assertEqual((await invoke(driver, 'toggle_window')).ok, true, 'toggle_window');
  }
  await waitFor(async () => (await invoke(driver, 'fw:window.is_visible')).value === true, 10000, 'the popover to show');
  await waitFor(() => driver.execute("return !!document.querySelector('.week-foot button');"), 20000, 'the signed-in popover');
}

// "+ Add" in the popover, the project "Website", an optional time, then the form's main button.
async function fillForm(driver, time) {
  await openWindow(driver, 'index.html');
  await click(driver, 'button', '+ Add', 'the add button');
  await openWindow(driver, 'index.html?window=entry');
  await click(driver, 'button[aria-label="Project"]', null, 'the project picker');
  await click(driver, '.picker-item', 'Website', 'the project Website');
  if (time !== null) {
    await driver.execute(
      `const field = document.querySelector('.entry-time');
       field.value = arguments[0];
       field.dispatchEvent(new Event('input', { bubbles: true }));`,
      [time],
    );
  }
}

async function submitForm(driver, label) {
  await openWindow(driver, 'index.html?window=entry');
  await click(driver, '.entry-buttons button.accent', label, `the ${label} button`);
}

async function closeForm(driver) {
  await openWindow(driver, 'index.html?window=entry');
  await click(driver, '.entry-buttons button', 'Cancel', 'the cancel button');
  await openWindow(driver, 'index.html');
}

// Starts a timer on Website through the form, lets it run, stops it from the popover, then saves
// 1.5 hours on Website through the form. Answers the local timer and manual entries.
async function timerAndManualEntry(driver) {
  const before = new Set((await entriesOfToday(driver)).map((e) => e.id));
  await fillForm(driver, null);
  await submitForm(driver, 'Start');
  const [timer] = await waitFor(async () => {
    const now = await running(driver);
    return now.length === 1 ? now : null;
  }, 20000, 'the timer to run');
  assert(!before.has(timer.id), 'the timer is a new entry');
  await sleep(timerSeconds * 1000);
  await openWindow(driver, 'index.html');
  await click(driver, '.timer-stop', null, 'the stop button');
  await waitFor(async () => (await running(driver)).length === 0, 20000, 'the timer to stop');

  await fillForm(driver, '1.5');
  await submitForm(driver, 'Save');
  const added = await waitFor(async () => {
    const today = await entriesOfToday(driver);
    return today.filter((e) => !before.has(e.id)).length === 2 ? today : null;
  }, 20000, 'the manual entry in the store');
  const local = (id) => added.find((e) => e.id === id);
  const manual = added.find((e) => !before.has(e.id) && e.id !== timer.id);
  return { timer: local(timer.id), manual };
}

// The service's copy of each local entry: one copy with the day and seconds kept locally, and
// every creating call of it carrying the entry's id as its idempotency key. A timer sent while it
// ran is created by a timer start; one sent after an outage may be created stopped.
const createdThere = (local) =>
  service.requests.filter((r) => r.method === 'POST' && r.path.startsWith('/api/v1/time/') && r.body && JSON.parse(r.body).client_ref === local.id);

function assertOnService({ timer, manual }, day) {
  assert(timer.seconds >= timerSeconds, `local timer seconds ${timer.seconds}`);
  assertEqual(manual.seconds, 5400, 'local manual seconds');
  for (const local of [timer, manual]) {
    const copies = service.list().filter((e) => e.client_ref === local.id);
    assertEqual(copies.map((e) => [e.project_id, e.spent_on, e.seconds]), [['P1', day, local.seconds]], `service copies of ${local.id}`);
    const keys = createdThere(local).map((r) => r.idempotencyKey);
    assert(keys.length >= 1 && keys.every((k) => k === local.id), `idempotency keys of ${local.id}: ${keys}`);
  }
}

const onService = (...entries) => async () => entries.every((e) => service.list().some((s) => s.client_ref === e.id && s.seconds === e.seconds));

export const tests = [
  {
    name: 'a new user signs in, runs a timer and adds an entry, and both reach the service',
    async run({ driver, home }) {
      await signIn(driver, home);
      await showPopover(driver);
      const day = await localDay(driver);
      const entries = await timerAndManualEntry(driver);
      await waitFor(onService(entries.timer, entries.manual), 30000, 'both entries on the service');
      assertOnService(entries, day);
      assert(createdThere(entries.timer).some((r) => r.path === '/api/v1/time/timer/start'), 'the timer started on the service while it ran');
    },
  },
  {
    name: 'with the service down the same steps are kept and reach it once it is back',
    async run({ driver }) {
      await showPopover(driver);
      const day = await localDay(driver);
      const known = service.list().length;
      service.setDown(true);
      const entries = await timerAndManualEntry(driver);
      const unsent = new Set((((await invoke(driver, 'entries_outbox', { limit: 50 })).value) ?? []).map((e) => e.id));
      assert(unsent.has(entries.timer.id) && unsent.has(entries.manual.id), `outbox while down: ${[...unsent]}`);
      assertEqual(service.list().length, known, 'entries on the service while down');
      service.setDown(false);
      await waitFor(onService(entries.timer, entries.manual), 60000, 'the kept entries on the service');
      assertOnService(entries, day);
      await waitFor(async () => ((await invoke(driver, 'entries_outbox', { limit: 50 })).value ?? []).length === 0, 20000, 'an empty outbox');
    },
  },
  {
    name: 'the popover with a running timer and the form, in the light and the dark theme',
    async run({ driver }) {
      await showPopover(driver);
      await fillForm(driver, null);
      await submitForm(driver, 'Start');
      await waitFor(async () => (await running(driver)).length === 1, 20000, 'the timer to run');
      await openWindow(driver, 'index.html');
      for (const theme of ['light', 'dark']) {
        await useTheme(driver, theme);
        await screenshot(driver, `popover-running-${theme}.png`);
      }
      await fillForm(driver, '0:45');
      await driver.execute(
        `const notes = document.querySelector('.entry-notes');
         notes.value = 'Review of the <b>landing</b> page';
         notes.dispatchEvent(new Event('input', { bubbles: true }));`,
      );
      for (const theme of ['light', 'dark']) {
        await useTheme(driver, theme);
        await screenshot(driver, `form-${theme}.png`);
      }
      assertEqual(await driver.execute('return document.querySelector(".entry-notes b");'), null, 'notes drawn as text');
      await closeForm(driver);
    },
  },
];
