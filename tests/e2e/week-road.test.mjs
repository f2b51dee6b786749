// A new user's first day: sign in from the welcome window (a refused attempt first), the five
// walkthrough steps, the week with last week and back, editing, deleting and undoing an entry,
// a preset and a new start/stop shortcut; after a restart the new shortcut is grabbed on the X
// server and the old one is not, and signing out from the settings window brings the welcome
// window back. Screenshots in both themes along the way.
import { spawnSync } from 'node:child_process';
import { installBrowser } from './lib/browser.mjs';
import { assert, assertEqual, invoke, openWindow } from './lib/app.mjs';
import { startSignInWorld } from './lib/signed-in-world.mjs';
import { click, screenshot, useTheme } from './lib/ui.mjs';
import { waitFor } from './lib/webdriver.mjs';

export const args = ['--automation'];

const service = await startSignInWorld();

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const themes = ['light', 'dark'];
const welcome = 'index.html?window=welcome';
const walkthrough = 'index.html?window=getstarted';
const settings = 'index.html?window=settings';
const popover = 'index.html';

async function bothThemes(driver, name) {
  for (const theme of themes) {
    await useTheme(driver, theme);
    await sleep(250); // past the controls' colour transitions
    await screenshot(driver, `${name}-${theme}.png`);
  }
}

const text = (driver, selector) => driver.execute('return document.querySelector(arguments[0])?.textContent ?? null;', [selector]);

const setting = async (driver, key) => (await invoke(driver, 'setting_get', { key })).value;

async function windowOpen(driver, page) {
  for (const handle of await driver.handles()) {
    await driver.switchTo(handle);
    if ((await driver.execute('return location.href;')).endsWith('/' + page)) return true;
  }
  return false;
}

// Types into a field as input events do.
const type = (driver, selector, value) =>
  driver.execute(
    `const field = document.querySelector(arguments[0]);
     field.value = arguments[1];
     field.dispatchEvent(new Event('input', { bubbles: true }));`,
    [selector, value],
  );

// Local days as the page counts them: today and `back` days before.
const dayBefore = (driver, back) =>
  driver.execute(
    `const d = new Date(); d.setDate(d.getDate() - arguments[0]);
     return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');`,
    [back],
  );

async function entriesOf(driver, day) {
  const answer = await invoke(driver, 'entries_for_day', { spentOn: day });
  assert(answer.ok, `entries_for_day: ${JSON.stringify(answer)}`);
  return answer.value.filter((e) => !e.deleted);
}

const press = (keys) => {
  const sent = spawnSync('xdotool', ['key', keys]);
  assert(sent.status === 0, `xdotool key ${keys}: ${sent.stderr}`);
};

const running = async (driver) => (await invoke(driver, 'entries_running')).value ?? [];

// The right click of a person on the week row that shows `notes`.
const rightClickRow = (driver, notes) =>
  waitFor(
    () =>
      driver.execute(
        `const row = [...document.querySelectorAll('.week-row')].find((r) => r.querySelector('.week-notes')?.textContent === arguments[0]);
         if (!row) return false;
         const box = row.getBoundingClientRect();
         row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + 40, clientY: box.top + 10, button: 2 }));
         return true;`,
        [notes],
      ),
    20000,
    `the row ${notes}`,
  );

const rowHours = (driver, notes) =>
  driver.execute(
    `const row = [...document.querySelectorAll('.week-row')].find((r) => r.querySelector('.week-notes')?.textContent === arguments[0]);
     return row?.querySelector('.week-row-hours')?.textContent ?? null;`,
    [notes],
  );

const rowNotes = (driver) => driver.execute("return [...document.querySelectorAll('.week-notes')].map((n) => n.textContent);");

async function seedWeek(driver) {
  const days = [0, 1, 2, 7, 9].map((back) => dayBefore(driver, back));
  const [today, yesterday, before, lastWeek, lastWeekEarlier] = await Promise.all(days);
  const now = Math.floor(Date.now() / 1000);
  const entries = [
    { id: '01JE2E00000000000000000001', spent_on: today, seconds: 5400, notes: 'Landing page copy' },
    { id: '01JE2E00000000000000000002', spent_on: today, seconds: 1800, notes: 'Standup' },
    { id: '01JE2E00000000000000000003', spent_on: yesterday, seconds: 9000, notes: 'Release checklist' },
    { id: '01JE2E00000000000000000004', spent_on: before, seconds: 3600, notes: 'Design review' },
    { id: '01JE2E00000000000000000005', spent_on: lastWeek, seconds: 7200, notes: 'Quarterly report' },
    { id: '01JE2E00000000000000000006', spent_on: lastWeekEarlier, seconds: 2700, notes: 'Hiring call' },
    { id: '01JE2E00000000000000000007', spent_on: today, seconds: 0, notes: 'Bug triage', started_at: now - 1500 },
  ];
  for (const e of entries) {
    const saved = await invoke(driver, 'entry_save', {
      entry: { project_id: 'P1', activity_id: null, task_id: null, ticket_id: null, started_at: null, ended_at: null, ...e },
    });
    assert(saved.ok, `entry_save: ${JSON.stringify(saved)}`);
  }
  return { today, lastWeek, triageStart: now - 1500 };
}

// Entries enough to make today's list scroll, and 9999 hours on an empty day of this week
// (tomorrow, or Thursday on a Sunday).
async function seedCrowdedWeek(driver, today) {
  const sunday = await driver.execute('return new Date().getDay() === 0;');
  const other = await dayBefore(driver, sunday ? 3 : -1);
  const rows = [
    { spent_on: other, seconds: 9999 * 3600, notes: 'Archive migration' },
    ...['Inbox', 'Code review', 'Planning', 'Support rota'].map((notes, i) => ({ spent_on: today, seconds: 600 * (i + 1), notes })),
  ];
  for (const [i, e] of rows.entries()) {
    const saved = await invoke(driver, 'entry_save', {
      entry: { id: `01JE2E000000000000000001${i}0`, project_id: 'P1', activity_id: null, task_id: null, ticket_id: null, started_at: null, ended_at: null, ...e },
    });
    assert(saved.ok, `entry_save: ${JSON.stringify(saved)}`);
  }
}

// No day total spills out of its day button or touches the next one.
const stripFits = (driver) =>
  driver.execute(`return [...document.querySelectorAll('.week-day')].every((day) => {
    const box = day.getBoundingClientRect();
    const text = day.querySelector('.week-hours').getBoundingClientRect();
    return text.left >= box.left && text.right <= box.right;
  });`);

// A real pointer press at the middle of the element in the visible popover, through the X server,
// so whatever the web view draws over the element (a scrollbar) takes the press as it would.
async function pointerClick(driver, selector) {
  const found = spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^Tovarin Time$', 'getwindowgeometry', '--shell']);
  const geometry = Object.fromEntries(String(found.stdout).trim().split('\n').map((line) => line.split('=')));
  assert(found.status === 0 && geometry.X !== undefined, `the popover on screen: ${found.stdout}${found.stderr}`);
  const [x, y] = await driver.execute(
    `const box = document.querySelector(arguments[0]).getBoundingClientRect();
     return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];`,
    [selector],
  );
  const clicked = spawnSync('xdotool', ['mousemove', String(Number(geometry.X) + x), String(Number(geometry.Y) + y), 'click', '1']);
  assert(clicked.status === 0, `xdotool click: ${clicked.stderr}`);
}

export const tests = [
  {
    name: 'a new user signs in from welcome, walks through, works the week and signs out again',
    async run({ driver, home }) {
      const browser = await installBrowser(home, { gated: true });
      await openWindow(driver, welcome);
      await bothThemes(driver, 'welcome-idle');

      // A refused sign-in shows its text and the button works again.
      service.denySignIn = true;
      await click(driver, 'button', 'Sign in', 'the Sign in button');
      await waitFor(async () => (await text(driver, 'button.accent')) === 'Waiting for your browser…', 5000, 'the waiting button');
      await bothThemes(driver, 'welcome-waiting');
      await browser.release();
      const refusal = await waitFor(() => text(driver, '.greeting-error'), 20000, 'the refusal in welcome');
      assert(refusal.length > 0, 'a refusal text');
      await screenshot(driver, 'welcome-refused-dark.png');

      // Entries on several days, one running, before the sign-in that shows them.
      const { today, triageStart } = await seedWeek(driver);
      service.denySignIn = false;
      await click(driver, 'button', 'Sign in', 'the Sign in button again');
      assertEqual(await text(driver, '.greeting-error'), null, 'the refusal cleared');
      await browser.release();

      // The walkthrough replaces welcome; each step writes its setting at once.
      await openWindow(driver, walkthrough);
      await waitFor(async () => !(await windowOpen(driver, welcome)), 10000, 'welcome to close');
      await openWindow(driver, walkthrough);
      await bothThemes(driver, 'walkthrough-1-welcome');
      await click(driver, 'button', 'Get started', 'Get started');
      await waitFor(async () => (await text(driver, '.walk-key')) === '⌃⌥T', 5000, 'the shortcut step');
      await bothThemes(driver, 'walkthrough-2-shortcut');
      await click(driver, 'button', 'Continue', 'Continue to idle');
      await type(driver, '#walk-idle', '15');
      await waitFor(async () => (await setting(driver, 'idle_minutes')) === '15', 5000, 'idle_minutes stored');
      await bothThemes(driver, 'walkthrough-3-idle');
      await click(driver, 'button', 'Continue', 'Continue to the reminder');
      await type(driver, '#walk-remind', '17:30');
      await waitFor(async () => (await setting(driver, 'remind_at')) === '17:30', 5000, 'remind_at stored');
      await bothThemes(driver, 'walkthrough-4-reminder');
      await click(driver, 'button', 'Continue', 'Continue to the end');
      await bothThemes(driver, 'walkthrough-5-done');
      await click(driver, 'button', 'Finish', 'Finish');
      await openWindow(driver, popover);
      await waitFor(async () => (await setting(driver, 'onboarding_done')) === '1', 5000, 'onboarding done');
      await waitFor(async () => (await invoke(driver, 'fw:window.is_visible')).value === true, 10000, 'the popover to show');
      await waitFor(async () => !(await windowOpen(driver, walkthrough)), 10000, 'the walkthrough to close');

      // The week with its running timer, last week and back.
      await openWindow(driver, popover);
      await waitFor(async () => (await rowNotes(driver)).length === 3, 20000, 'today’s three entries');
      // The timer that ran 25 minutes before the sign-in keeps them on the service and here.
      const triage = await waitFor(async () => service.list().find((e) => e.notes === 'Bug triage'), 20000, 'the timer on the service');
      assertEqual(triage.started_at, triageStart, 'the service’s start of the timer');
      await waitFor(async () => Number((await invoke(driver, 'sync_cursor')).value) >= triage.updated_at, 20000, 'the pull past it');
      assertEqual((await entriesOf(driver, today)).find((e) => e.notes === 'Bug triage').started_at, triageStart, 'the local start');
      assert(Number(await rowHours(driver, 'Bug triage')) >= 0.41, 'the running row shows its 25 minutes');
      await screenshot(driver, 'week-running-synced.png');
      await bothThemes(driver, 'week-running');
      await click(driver, 'button[aria-label="Previous week"]', null, 'the previous week');
      await waitFor(async () => (await rowNotes(driver)).includes('Quarterly report'), 10000, 'last week’s entry');
      await screenshot(driver, 'week-last-dark.png');
      await click(driver, 'button[aria-label="Next week"]', null, 'the next week');
      await waitFor(async () => (await rowNotes(driver)).includes('Standup'), 10000, 'this week again');
      await click(driver, '.week-row--running button[aria-label="Stop"]', null, 'the running entry’s stop');
      await waitFor(async () => (await running(driver)).length === 0, 10000, 'the timer to stop');

      // Edit through the entry menu and the form.
      await rightClickRow(driver, 'Standup');
      await bothThemes(driver, 'entry-menu');
      await click(driver, '.menu-item', 'Edit', 'Edit');
      await openWindow(driver, 'index.html?window=entry');
      await waitFor(async () => (await driver.execute("return document.querySelector('.entry-time')?.value;")) === '0.50', 10000, 'the prefilled form');
      await type(driver, '.entry-time', '0.75');
      await click(driver, '.entry-buttons button.accent', 'Save', 'Save');
      await openWindow(driver, popover);
      await waitFor(async () => (await entriesOf(driver, today)).find((e) => e.notes === 'Standup')?.seconds === 2700, 10000, 'the edit in the store');
      await waitFor(async () => (await rowHours(driver, 'Standup')) === '0.75', 10000, 'the edit in the list');

      // Delete through the armed delete, then undo.
      await rightClickRow(driver, 'Standup');
      await click(driver, '.menu-item', 'Delete', 'Delete');
      await waitFor(async () => (await text(driver, '.menu-item--armed')) === 'Click again to delete', 5000, 'the armed delete');
      await screenshot(driver, 'entry-menu-armed-light.png');
      assert((await entriesOf(driver, today)).some((e) => e.notes === 'Standup'), 'one click deletes nothing');
      await click(driver, '.menu-item', 'Click again to delete', 'the second click');
      await waitFor(async () => !(await entriesOf(driver, today)).some((e) => e.notes === 'Standup'), 10000, 'the entry deleted');
      await driver.execute("document.dispatchEvent(new KeyboardEvent('keydown', { key: 'z', code: 'KeyZ', ctrlKey: true, bubbles: true }));");
      await waitFor(async () => (await entriesOf(driver, today)).find((e) => e.notes === 'Standup')?.seconds === 2700, 10000, 'the entry back');
      await waitFor(async () => (await rowNotes(driver)).includes('Standup'), 10000, 'the entry back in the list');

      // A preset from a finished entry, booked again from the presets menu.
      await rightClickRow(driver, 'Landing page copy');
      await click(driver, '.menu-item', 'Save as preset', 'Save as preset');
      await waitFor(async () => JSON.parse((await setting(driver, 'entry_presets')) ?? '[]').length === 1, 5000, 'the preset stored');
      await click(driver, '.week-foot button', 'Presets (1) ▾', 'the presets button');
      await bothThemes(driver, 'presets-menu');
      const before = (await entriesOf(driver, today)).filter((e) => e.notes === 'Landing page copy').length;
      await click(driver, '.preset-use', null, 'the preset');
      await waitFor(async () => (await entriesOf(driver, today)).filter((e) => e.notes === 'Landing page copy' && e.seconds === 5400).length === before + 1, 10000, 'the preset booked');

      // A crowded day scrolls, and a day of 9999 hours still fits its place in the strip.
      await seedCrowdedWeek(driver, today);
      await click(driver, 'button[aria-label="Previous week"]', null, 'the previous week');
      await click(driver, 'button[aria-label="Next week"]', null, 'back to this week');
      await waitFor(async () => (await rowNotes(driver)).length === 8, 10000, 'the crowded day');
      await waitFor(async () => (await driver.execute("return [...document.querySelectorAll('.week-hours')].some((h) => h.textContent === '9999.00');")), 10000, 'the long total');
      assert(await stripFits(driver), 'every day total inside its day');
      await bothThemes(driver, 'week-crowded');

      // Settings: every tab of this window, then a new start/stop shortcut.
      await click(driver, '.week-foot button[aria-label="Settings"]', null, 'the settings button');
      await openWindow(driver, settings);
      for (const tab of ['General', 'Shortcuts', 'Idle', 'Reminders', 'Account']) {
        await click(driver, 'button[role="tab"]', tab, `the ${tab} tab`);
        await waitFor(async () => (await text(driver, '.settings-heading')) === tab, 5000, `the ${tab} heading`);
        await bothThemes(driver, `settings-${tab.toLowerCase()}`);
      }
      assertEqual(await driver.execute("return document.querySelector('.settings-name')?.textContent;"), 'Ada Example', 'the signed-in name');
      await click(driver, 'button[role="tab"]', 'Shortcuts', 'the Shortcuts tab');
      await click(driver, '#hotkey', null, 'the start/stop recorder');
      await waitFor(async () => (await text(driver, '#hotkey')) === 'Press a key combination…', 5000, 'the recorder to record');
      await driver.execute("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', code: 'KeyK', ctrlKey: true, altKey: true, bubbles: true, cancelable: true }));");
      await waitFor(async () => (await text(driver, '#hotkey')) === '⌃⌥K', 5000, 'the new shortcut shown').catch(async (error) => {
        throw new Error(`${error.message}: ${await text(driver, '#hotkey')} ${await text(driver, '[role="alert"]')}`);
      });
      assertEqual(await setting(driver, 'hotkey'), 'Ctrl+Alt+KeyK', 'the new shortcut stored');

      // A timer runs into the next start, so the start/stop shortcut has a target there: the
      // pointer presses the middle of the last row's resume button, next to the list's scrollbar.
      await openWindow(driver, popover);
      await invoke(driver, 'show_timer_window');
      await waitFor(async () => (await invoke(driver, 'fw:window.is_visible')).value === true, 10000, 'the popover to show again');
      await driver.execute("const list = document.querySelector('.week-list'); list.scrollTop = list.scrollHeight;");
      await pointerClick(driver, '.week-row:last-child button[aria-label="Resume"]');
      await waitFor(async () => (await running(driver)).length === 1, 10000, 'the resumed timer');
    },
  },
  {
    name: 'after a restart the new start/stop shortcut stops and starts the timer, the old one does nothing, and signing out brings welcome back',
    async run({ driver }) {
      await openWindow(driver, popover);
      const [timer] = await waitFor(async () => {
        const now = await running(driver);
        return now.length === 1 ? now : null;
      }, 20000, 'the timer running at start');
      assertEqual(await setting(driver, 'hotkey_error') ?? '', '', 'no registration error');
      press('ctrl+alt+t');
      await sleep(1500);
      assertEqual((await running(driver)).map((e) => e.id), [timer.id], 'timers after the old shortcut');
      press('ctrl+alt+k');
      await waitFor(async () => (await running(driver)).length === 0, 10000, 'the new shortcut to stop the timer');
      press('ctrl+alt+k');
      const [started] = await waitFor(async () => {
        const now = await running(driver);
        return now.length === 1 ? now : null;
      }, 10000, 'the new shortcut to start a timer');
      assert(started.id !== timer.id && started.project_id === timer.project_id, `the started timer ${JSON.stringify(started)}`);

      // Signing out from the Account tab brings welcome back.
      await invoke(driver, 'open_settings');
      await openWindow(driver, settings);
      await click(driver, 'button[role="tab"]', 'Account', 'the Account tab');
      await click(driver, 'button', 'Sign out', 'Sign out');
      await waitFor(async () => (await text(driver, '.settings-control .note')) === 'Not signed in.', 10000, 'the signed-out tab');
      await openWindow(driver, welcome);
      assertEqual(await text(driver, 'button.accent'), 'Sign in', 'welcome again');
      assertEqual((await invoke(driver, 'oauth_has_session')).value, false, 'signed out');
    },
  },
];
