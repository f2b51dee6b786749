// Recorded activity reviewed and logged: the real sampler and screenshot thread record a window
// in front under a window manager; the settings window's Activity tab shows it with its screenshot
// and logs it as one entry that reaches the service once; the Tracking tab excludes the
// application, which deletes its blocks and screenshot files. Screenshots of the review, the
// Tracking tab and the rule dialog with its term picker open, in both themes.
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { assert, assertEqual, invoke, openWindow } from './lib/app.mjs';
import { localDay, signIn } from './lib/session.mjs';
import { startSignInWorld } from './lib/signed-in-world.mjs';
import { front, insertActivity, startWindowManager, useSettings } from './lib/tracking.mjs';
import { click, screenshot, useTheme } from './lib/ui.mjs';
import { waitFor } from './lib/webdriver.mjs';

export const args = ['--automation'];

const service = await startSignInWorld();
const title = 'Quarterly plan.txt';
startWindowManager();

const dayBounds = async (driver) =>
  driver.execute(`const d = new Date(); d.setHours(0, 0, 0, 0);
    const from = Math.floor(d.getTime() / 1000); d.setDate(d.getDate() + 1);
    return [from, Math.floor(d.getTime() / 1000)];`);

async function todays(driver, command) {
  await openWindow(driver, 'index.html');
  const [from, to] = await dayBounds(driver);
  const answer = await invoke(driver, command, { from, to });
  assert(answer.ok, `${command}: ${JSON.stringify(answer)}`);
  return answer.value;
}

const notesBlocks = async (driver) => (await todays(driver, 'activity_for_range')).filter((r) => r.title === title);

async function openSettingsTab(driver, tab) {
  await openWindow(driver, 'index.html');
  assertEqual((await invoke(driver, 'open_settings')).ok, true, 'open_settings');
  await openWindow(driver, 'index.html?window=settings');
  await click(driver, '.settings-tab', tab, `the ${tab} tab`);
}

export const tests = [
  {
    name: 'recorded activity of today shows in the review with its screenshot and is logged once',
    async run({ driver, home }) {
      await signIn(driver, home);
      await useSettings(driver, {
        activity_enabled: '1',
        activity_detail: 'titles',
        activity_shots: '1',
        activity_shot_minutes: '1',
        activity_assign: '1',
      });
      // Earlier today, for a review of several groups.
      const [midnight] = await dayBounds(driver);
      const start = Math.max(midnight + 60, Math.floor(Date.now() / 1000) - 3 * 3600);
      insertActivity(home, [
        { app_key: 'org.office', app: 'Office', title: 'Budget 2027.ods', started_at: start, ended_at: start + 1500 },
        { app_key: 'org.browser', app: 'Browser', title: 'Release checklist', started_at: start + 1500, ended_at: start + 2400 },
        { app_key: 'org.office', app: 'Office', title: 'Budget 2027.ods', started_at: start + 3600, ended_at: start + 4800 },
      ]);
      await front(title);
      await waitFor(async () => (await notesBlocks(driver)).length > 0, 60000, 'a block of the notes window');
      const shots = await waitFor(async () => {
        const rows = await todays(driver, 'shots_for_range');
        return rows.length > 0 ? rows : null;
      }, 150000, 'a screenshot');
      // The settings window in front closes the block, which then reaches the store whole; a
      // sampler tick after the screenshot first lets the block pass it.
      await new Promise((resolve) => setTimeout(resolve, 6000));
      await openSettingsTab(driver, 'Activity');
      await waitFor(
        async () => (await notesBlocks(driver)).some((b) => b.started_at <= shots[0].taken_at && shots[0].taken_at < b.ended_at),
        60000,
        'the notes block to cover the screenshot',
      );

      await openWindow(driver, 'index.html?window=settings');
      await driver.execute('window.dispatchEvent(new Event("focus"));');
      await waitFor(
        () => driver.execute('return [...document.querySelectorAll(".review-group")].some((g) => g.textContent.includes(arguments[0]));', [title]),
        20000,
        'the notes window in the review',
      );
      const loaded = await waitFor(
        () =>
          driver.execute(`const img = document.querySelector('.review-shots img');
            return img && img.complete && img.naturalWidth > 0 ? img.getAttribute('src') : null;`),
        20000,
        'the screenshot drawn through the local-file protocol',
      );
      assert(loaded.startsWith('asset://localhost/') && decodeURIComponent(loaded).endsWith(shots[0].path), `screenshot address ${loaded}`);
      for (const theme of ['light', 'dark']) {
        await useTheme(driver, theme);
        await screenshot(driver, `review-${theme}.png`);
      }

      const before = new Set(service.list().map((e) => e.client_ref));
      await driver.execute(
        'const g = [...document.querySelectorAll(".review-group")].find((g) => g.textContent.includes(arguments[0])); g.click();',
        [title],
      );
      await click(driver, '.review-footer button', 'Log this time', 'Log this time');
      await click(driver, 'button[aria-label="Project"]', null, 'the project picker');
      await click(driver, '.picker-item', 'Website', 'the project Website');
      await click(driver, '.entry-buttons button.accent', 'Save', 'the form’s Save');
      await waitFor(
        () => driver.execute('return [...document.querySelectorAll(".review-group")].some((g) => g.textContent.includes(arguments[0]) && g.textContent.includes("Logged"));', [title]),
        20000,
        'the group marked logged',
      );
      const day = await localDay(driver);
      await openWindow(driver, 'index.html');
      const logged = (await invoke(driver, 'entries_for_day', { spentOn: day })).value.filter((e) => e.notes === title);
      assertEqual(logged.length, 1, 'one logged entry');
      assertEqual(logged[0].project_id, 'P1', 'logged project');
      const picked = await invoke(driver, 'activity_learned', { appKey: (await notesBlocks(driver))[0].app_key });
      assertEqual(picked.value?.project_id, 'P1', 'the learned pick');
      await waitFor(async () => service.list().some((e) => e.client_ref === logged[0].id), 90000, 'the entry on the service');
      const copies = service.list().filter((e) => e.client_ref === logged[0].id && !before.has(e.client_ref));
      assertEqual(copies.map((e) => [e.project_id, e.spent_on, e.seconds]), [['P1', day, logged[0].seconds]], 'one copy on the service');
      const creations = service.requests.filter(
        (r) => r.method === 'POST' && r.path.startsWith('/api/v1/time/') && r.body && JSON.parse(r.body).client_ref === logged[0].id,
      );
      assertEqual(creations.length, 1, 'the service received the entry once');
    },
  },
  {
    name: 'the tracking tab and the rule dialog with its picker, in both themes',
    async run({ driver }) {
      await front(title);
      await openSettingsTab(driver, 'Tracking');
      await waitFor(() => driver.execute('return !!document.getElementById("activity-enabled")?.checked;'), 20000, 'the recording switch');
      for (const theme of ['light', 'dark']) {
        await useTheme(driver, theme);
        await screenshot(driver, `tracking-${theme}.png`);
      }
      await click(driver, '.chip', 'Autotracker', 'the Autotracker section');
      await click(driver, 'button', '+ Add tracking rule', 'the add rule button');
      await click(driver, 'button[aria-label="Pick an app or site to track"]', null, 'the term picker');
      await waitFor(() => driver.execute('return document.querySelectorAll(".rule-dialog .picker-item").length > 0;'), 20000, 'the term picker’s items');
      for (const theme of ['light', 'dark']) {
        await useTheme(driver, theme);
        await screenshot(driver, `rule-dialog-${theme}.png`);
      }
    },
  },
  {
    name: 'excluding the application from the tab deletes its blocks and screenshot files',
    async run({ driver }) {
      const appKey = await waitFor(async () => (await notesBlocks(driver))[0]?.app_key, 20000, 'the notes blocks');
      const folder = (await invoke(driver, 'shot_dir')).value;
      const files = (await todays(driver, 'shots_for_range')).filter((s) => s.app_key === appKey).map((s) => join(folder, s.path));
      assert(files.length > 0 && files.every((f) => existsSync(f)), `screenshot files of ${appKey}: ${files}`);

      await openSettingsTab(driver, 'Tracking');
      await click(driver, '.chip', 'Privacy & data', 'the Privacy & data section');
      const exclude = `const row = [...document.querySelectorAll('.tracking-list li')].find((li) => li.querySelector('.tracking-main')?.textContent === arguments[0]);
        if (!row) return false; row.querySelector('input[type=checkbox]').click(); return true;`;
      const name = (await notesBlocks(driver))[0].app;
      await openWindow(driver, 'index.html?window=settings');
      await waitFor(() => driver.execute(exclude, [name]), 20000, 'the first click on Exclude');
      await waitFor(() => driver.execute('return document.body.textContent.includes("Click Exclude again to confirm.");'), 5000, 'the armed row');
      await screenshot(driver, 'tracking-privacy-armed.png');
      await driver.execute(exclude, [name]);
      await waitFor(async () => (await notesBlocks(driver)).length === 0, 20000, 'the blocks deleted');
      assertEqual((await todays(driver, 'shots_for_range')).filter((s) => s.app_key === appKey), [], 'screenshot rows of the application');
      await waitFor(async () => files.every((f) => !existsSync(f)), 10000, 'its screenshot files deleted');
      assert(readdirSync(folder).every((f) => !files.includes(join(folder, f))), 'no file of the application is left');
    },
  },
];
