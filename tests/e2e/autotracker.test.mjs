// The autotracker on the real sampler: rules on window titles start a timer when the window comes
// to the front and hand over to another rule's window; a rule that asks first proposes its timer;
// enough activity no rule covers raises a suggestion. The entries reach the service once each
// with their seconds. Runs in a network namespace of its own, so the service listens on the
// application's default origin.
import { assert, assertEqual, invoke, openWindow } from './lib/app.mjs';
import { localDay, running, signIn } from './lib/session.mjs';
import { startSignInWorld } from './lib/signed-in-world.mjs';
import {
  answerBubble,
  bubbleOf,
  closingWindows,
  front,
  insertActivity,
  samplerSeconds,
  saveRule,
  shootBubbles,
  startWindowManager,
  useSettings,
} from './lib/tracking.mjs';
import { waitFor } from './lib/webdriver.mjs';

export const args = ['--automation'];

const service = await startSignInWorld();
startWindowManager();

const minimumSeconds = 2;
// The service stamps a timer's start and end with its own clock when the timer calls reach it, and
// the pull brings those stamps back; seconds stay the application's own.
const serviceSlack = 3;
const recording = { activity_enabled: '1', activity_detail: 'titles', tracker_enabled: '1' };

// "Stop" in the popover, opened as a person opens it from the tray: it draws only while it shows.
async function stopFromPopover(driver) {
  await openWindow(driver, 'index.html');
  if (await driver.execute('return document.hidden;')) await invoke(driver, 'toggle_window');
  await waitFor(() => driver.execute("const b = document.querySelector('.timer-stop'); if (b) b.click(); return !!b;"), 20000, 'the stop button');
  await waitFor(async () => (await running(driver)).length === 0, 20000, 'the timer to stop');
}

async function runningFor(driver, project) {
  return waitFor(async () => (await running(driver)).find((e) => e.project_id === project) ?? null, 30000, `a timer for ${project}`);
}

export const tests = [
  {
    name: 'a rule on a window title starts its timer, and another window’s rule takes over',
    run: closingWindows(async ({ driver, home }) => {
      await signIn(driver, home);
      await saveRule(driver, { id: 'R1', term: 'alpha board', project_id: 'P1', position: 0 });
      await saveRule(driver, { id: 'R2', term: 'beta board', project_id: 'P2', position: 1 });
      await useSettings(driver, { ...recording, tracker_min_seconds: String(minimumSeconds) });

      const alphaAt = await front('Alpha board');
      const first = await runningFor(driver, 'P1');
      const late = first.started_at - alphaAt;
      assert(late <= samplerSeconds + minimumSeconds + 1, `the timer started ${late} s after the window came to the front`);

      const betaAt = await front('Beta board');
      const second = await runningFor(driver, 'P2');
      assert(second.started_at - betaAt <= samplerSeconds + minimumSeconds + 1, 'the second timer started in time');
      assertEqual((await running(driver)).map((e) => e.project_id), ['P2'], 'only the second timer runs');

      await stopFromPopover(driver);
      const day = await localDay(driver);
      const local = (await invoke(driver, 'entries_for_day', { spentOn: day })).value.filter((e) => !e.deleted);
      assertEqual(local.map((e) => e.project_id).sort(), ['P1', 'P2'], 'one local entry per rule');
      const one = local.find((e) => e.project_id === 'P1');
      assert(Math.abs(one.ended_at - second.started_at) <= serviceSlack, `the first timer ends at ${one.ended_at}, the second begins at ${second.started_at}`);
      for (const entry of local) {
        const span = entry.ended_at - entry.started_at;
        assert(Math.abs(entry.seconds - span) <= serviceSlack, `seconds of ${entry.project_id}: ${entry.seconds} over ${span} s`);
      }
      await waitFor(
        async () => local.every((e) => service.list().filter((s) => s.client_ref === e.id && s.seconds === e.seconds).length === 1),
        30000,
        'each entry once on the service with its seconds',
      );
      assertEqual(service.list().filter((s) => local.some((e) => e.id === s.client_ref)).length, 2, 'copies on the service');
    }),
  },
  {
    name: 'a rule that asks first proposes its timer, and “Start” starts it',
    run: closingWindows(async ({ driver }) => {
      await openWindow(driver, 'index.html');
      await saveRule(driver, { id: 'R3', term: 'gamma sheet', project_id: 'P1', position: 2, auto_start: 0 });
      await useSettings(driver, { ...recording, tracker_min_seconds: '0' });
      await front('Gamma sheet');
      const bubble = await bubbleOf(driver, 'autostart');
      assertEqual([bubble.title, bubble.body], ['Start tracking Website?', 'Matched your “gamma sheet” tracking rule.'], 'the proposal');
      assertEqual(await running(driver), [], 'nothing runs before the answer');
      await shootBubbles(driver, 'proposal');
      await answerBubble(driver, 'Start tracking Website?', 'Start');
      const timer = await runningFor(driver, 'P1');
      await stopFromPopover(driver);
      await waitFor(async () => service.list().filter((s) => s.client_ref === timer.id).length === 1, 30000, 'the proposed timer once on the service');
    }),
  },
  {
    name: 'enough activity that no rule covers raises a rule suggestion',
    run: closingWindows(async ({ driver, home }) => {
      await openWindow(driver, 'index.html');
      // Three visits of five minutes to one application today, ten minutes apart.
      const [from, to] = await driver.execute(`const d = new Date(); d.setHours(0, 0, 0, 0);
        const next = new Date(d); next.setDate(d.getDate() + 1);
        return [d.getTime() / 1000, next.getTime() / 1000];`);
      const now = Math.floor(Date.now() / 1000);
      const start = now - 3600 >= from ? now - 3600 : now + 60;
      assert(start + 1500 < to, 'the visits fit into today');
      insertActivity(home, [0, 1, 2].map((i) => ({ app_key: 'ledger', app: 'Ledger', started_at: start + i * 900, ended_at: start + i * 900 + 300 })));
      await useSettings(driver, recording);
      await front('Plain window');
      const snoozed = await waitFor(async () => {
        const text = (await invoke(driver, 'setting_get', { key: 'suggest_snoozed' })).value;
        return text && JSON.parse(text).find((s) => s.key === 'app:ledger');
      }, 30000, 'the suggestion for Ledger');
      assertEqual(snoozed.times, 1, 'snoozed once');
      assert(snoozed.until >= now + 86_400, `snoozed for a day: ${snoozed.until}`);
      const bubble = await bubbleOf(driver, 'suggest:app:ledger');
      assertEqual(bubble.title, 'Track Ledger?', 'suggestion title');
      assertEqual(bubble.body, '3 times today, 0.25 in all, and no tracking rule covers it.', 'suggestion body');
      await shootBubbles(driver, 'suggestion');
      await answerBubble(driver, 'Track Ledger?', 'Never');
      await waitFor(async () => {
        const text = (await invoke(driver, 'setting_get', { key: 'suggest_ignored' })).value;
        return text && JSON.parse(text).some((i) => i.key === 'app:ledger' && i.label === 'Ledger');
      }, 20000, 'Ledger on the ignored list');
    }),
  },
];
