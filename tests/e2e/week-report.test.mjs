// The week report and the rule dialog on the person's road: last week's activity (hostile titles
// among it) becomes "week-summary.html", opened by the desktop's handler for web pages and drawn
// by headless Chromium in both themes; a day figure's link, followed as xdg-open follows it, opens
// the running instance's form pre-filled; a rule made in the settings window's dialog starts its
// timer when its window comes to the front.
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { appendFile, chmod, mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { assert, assertEqual, invoke, openWindow } from './lib/app.mjs';
import { running, signIn } from './lib/session.mjs';
import { startSignInWorld } from './lib/signed-in-world.mjs';
import { closingWindows, front, insertActivity, startWindowManager, useSettings } from './lib/tracking.mjs';
import { click, useTheme } from './lib/ui.mjs';
import { waitFor } from './lib/webdriver.mjs';

export const args = ['--automation'];

await startSignInWorld();
startWindowManager();

const hostile = '</script><script>alert(1)</script> " onmouseover="alert(2)';

// The desktop's handler for web pages: notes each file it is asked to open.
async function installPageHandler(home) {
  const applications = join(home, '.local', 'share', 'applications');
  await mkdir(applications, { recursive: true });
  const script = join(home, 'e2e-pages.sh');
  await writeFile(script, `#!/bin/sh\necho "$1" >> "${join(home, 'opened.log')}"\n`);
  await chmod(script, 0o755);
  await writeFile(join(applications, 'e2e-pages.desktop'), `[Desktop Entry]\nType=Application\nName=E2E Pages\nExec=${script} %f\nMimeType=text/html;\n`);
  await appendFile(join(home, '.config', 'mimeapps.list'), 'text/html=e2e-pages.desktop\n');
}

// Monday of last week at local midnight, in Unix seconds, read in the page.
const lastMonday = (driver) =>
  driver.execute(`const d = new Date(); d.setHours(0, 0, 0, 0);
    d.setDate(d.getDate() - ((d.getDay() + 6) % 7) - 7); return Math.floor(d.getTime() / 1000);`);

async function showPopover(driver) {
  await openWindow(driver, 'index.html');
  if ((await invoke(driver, 'fw:window.is_visible')).value !== true) assertEqual((await invoke(driver, 'toggle_window')).ok, true, 'toggle_window');
  await waitFor(() => driver.execute("return !!document.querySelector('.week-foot button');"), 20000, 'the signed-in popover');
}

// "Summary" of the week shown; answers the report file the handler was asked to open.
async function summary(driver, home) {
  const log = join(home, 'opened.log');
  rmSync(log, { force: true });
  await openWindow(driver, 'index.html');
  await click(driver, 'button', 'Summary', 'the Summary button');
  return waitFor(async () => (existsSync(log) ? readFileSync(log, 'utf8').trim() : null), 20000, 'the report opened');
}

function drawInChromium(file, name) {
  const folder = process.env.TT_E2E_SCREENSHOTS;
  if (!folder) return;
  spawnSync('mkdir', ['-p', folder]);
  const drawn = spawnSync(
    'chromium',
    ['--headless', '--no-sandbox', '--disable-gpu', '--hide-scrollbars', '--window-size=1200,900', `--screenshot=${join(folder, name)}`, `file://${file}`],
    { encoding: 'utf8', timeout: 60000 },
  );
  assertEqual(drawn.status, 0, `chromium: ${drawn.stderr}`);
}

export const tests = [
  {
    name: 'last week’s report opens as week-summary.html with escaped titles and only the app’s own links',
    async run({ driver, home }) {
      await signIn(driver, home);
      await installPageHandler(home);
      await useSettings(driver, { activity_enabled: '1' });
      const monday = await lastMonday(driver);
      const at = (day, hour) => monday + day * 86400 + hour * 3600;
      insertActivity(home, [
        { app_key: 'org.office', app: 'Office', title: 'Budget 2027.ods', started_at: at(0, 9), ended_at: at(0, 10.5) },
        { app_key: 'org.office', app: 'Office', title: 'Budget notes', started_at: at(2, 14), ended_at: at(2, 14.75) },
        { app_key: 'org.browser', app: 'Browser', title: 'News', started_at: at(1, 11), ended_at: at(1, 12) },
      ]);
      spawnSync('sqlite3', [
        join(home, '.local', 'share', 'ai.morvik.tovarin.time', 'time.sqlite'),
        `INSERT INTO activity (app_key, app, title, url, keys, clicks, started_at, ended_at) VALUES ('org.chat', 'Chat', '${hostile.replaceAll("'", "''")}', 'javascript:alert(3)', 0, 0, ${at(3, 9)}, ${at(3, 9.5)});
         INSERT INTO tracker_rules (id, term, match_mode, project_id, description, when_running, auto_start, enabled, position) VALUES ('R1', 'budget', 'phrase', 'P1', 'Budget work', 0, 0, 1, 0);`,
      ]);
      await showPopover(driver);
      await click(driver, 'button[aria-label="Previous week"]', null, 'the previous week');
      for (const theme of ['light', 'dark']) {
        await useTheme(driver, theme);
        const file = await summary(driver, home);
        assert(file.endsWith('/ai.morvik.tovarin.time/week-summary.html'), `opened ${file}`);
        const html = readFileSync(file, 'utf8');
        assert(html.includes(`<html lang="en" data-theme="${theme}">`), `the ${theme} theme pinned`);
        assert(html.includes("Content-Security-Policy\" content=\"default-src 'none'"), 'the page policy');
        assertEqual(html.match(/<script/g).length, 1, 'one script element');
        assert(html.includes('&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt; &quot; onmouseover=&quot;alert(2)'), 'the hostile title escaped');
        assert(!html.includes('javascript:'), 'no foreign address on the page');
        const links = [...html.matchAll(/href="([^"]*)"/g)].map((m) => m[1].replaceAll('&amp;', '&'));
        assertEqual(links.length, 4, 'one link per day figure');
        for (const link of links) assert(/^tovarin-time:\/\/entry\?day=\d{4}-\d\d-\d\d&seconds=\d+&notes=/.test(link), `link ${link}`);
        assert(links.some((l) => l.includes('&seconds=5400&') && l.endsWith('&project=P1')), `the rule’s project in its Monday link: ${links}`);
        drawInChromium(file, `week-report-${theme}.png`);
      }

      // Monday's figure followed as the desktop follows a link: the running instance opens its
      // form with that day's hours and the line's windows.
      const html = readFileSync(join(home, '.local', 'share', 'ai.morvik.tovarin.time', 'week-summary.html'), 'utf8');
      const link = [...html.matchAll(/href="([^"]*)"/g)].map((m) => m[1].replaceAll('&amp;', '&')).find((l) => l.includes('&seconds=5400&'));
      const opened = spawnSync('xdg-open', [link], { timeout: 20000, encoding: 'utf8' });
      assertEqual(opened.status, 0, `xdg-open (${opened.stderr.trim()})`);
      await openWindow(driver, 'index.html?window=entry');
      await waitFor(async () => (await invoke(driver, 'fw:window.is_visible')).value === true, 15000, 'the entry form from the link');
      await waitFor(
        () => driver.execute('return document.querySelector(".entry-notes")?.value === arguments[0];', ['Budget 2027.ods, Budget notes']),
        10000,
        'the line’s windows as the notes',
      );
      const time = await driver.execute('return document.querySelector(".entry-time")?.value;');
      assert(['1.50', '1:30'].includes(time), `the day’s hours in the form: ${time}`);
      await click(driver, '.entry-buttons button', 'Cancel', 'the form’s Cancel');
    },
  },
  {
    name: 'a rule made in the dialog starts its timer when its window comes to the front',
    run: closingWindows(async ({ driver }) => {
      await useSettings(driver, { activity_enabled: '1', activity_detail: 'titles', tracker_enabled: '1', tracker_min_seconds: '0' });
      await waitFor(async () => ((await invoke(driver, 'cache_get', { kind: 'project' })).value ?? []).some((p) => p.id === 'P1'), 30000, 'the projects in the picker cache');
      assertEqual((await invoke(driver, 'open_settings')).ok, true, 'open_settings');
      await openWindow(driver, 'index.html?window=settings');
      await click(driver, '.settings-tab', 'Tracking', 'the Tracking tab');
      await click(driver, '.chip', 'Autotracker', 'the Autotracker section');
      await click(driver, 'button', '+ Add tracking rule', 'the add rule button');
      await driver.execute(`const field = document.querySelector('.rule-dialog input[placeholder="figma"]');
        field.value = '  Roadmap review  '; field.dispatchEvent(new Event('input', { bubbles: true }));`);
      await click(driver, 'button[aria-label="Track as project"]', null, 'the project picker');
      await click(driver, '.rule-dialog .picker-item', 'Website', 'the project Website');
      await click(driver, '.rule-dialog .check-row span', 'Start timer without asking', 'start without asking');
      await click(driver, '.rule-dialog button.primary', 'Save', 'Save');
      await waitFor(() => driver.execute('return !document.querySelector(".rule-dialog");'), 10000, 'the dialog closed');
      const rules = (await invoke(driver, 'tracker_rules')).value;
      const made = rules.find((r) => r.term === 'Roadmap review');
      assert(made && made.project_id === 'P1' && made.auto_start === 1 && made.position === 1, `rules: ${JSON.stringify(rules)}`);

      const frontAt = await front('Roadmap review — draft');
      const timer = await waitFor(async () => (await running(driver)).find((e) => e.project_id === 'P1') ?? null, 30000, 'the rule’s timer');
      assert(timer.started_at - frontAt <= 8, `the timer started ${timer.started_at - frontAt} s after the window came to the front`);
    }),
  },
];
