// The idle prompt on the real X idle counter: with a timer running, no input past the threshold
// raises the idle bubble, and "Discard it" ends the timer where the idle stretch began. Runs in a
// network namespace of its own, so the service listens on the application's default origin.
import { assert, assertEqual, invoke } from './lib/app.mjs';
import { running, signIn } from './lib/session.mjs';
import { startSignInWorld } from './lib/signed-in-world.mjs';
import { answerBubble, bubbleOf, closingWindows, front, saveRule, shootBubbles, startWindowManager, touch, useSettings } from './lib/tracking.mjs';
import { waitFor } from './lib/webdriver.mjs';

export const args = ['--automation'];

const service = await startSignInWorld();
startWindowManager();

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const thresholdSeconds = 60;
const pollSeconds = 20;

export const tests = [
  {
    name: 'going idle past the threshold raises the idle bubble, and “Discard it” ends the timer at the idle start',
    run: closingWindows(async ({ driver, home }) => {
      await signIn(driver, home);
      await saveRule(driver, { id: 'R1', term: 'report draft', project_id: 'P1', position: 0 });
      await useSettings(driver, { activity_enabled: '1', activity_detail: 'titles', tracker_enabled: '1', idle_minutes: '1' });
      await front('Report draft');
      const timer = await waitFor(async () => (await running(driver))[0] ?? null, 30000, 'the rule’s timer');
      await sleep(1000);
      touch();
      const lastInput = Date.now() / 1000;
      const idle = (await invoke(driver, 'idle_seconds')).value;
      assert(typeof idle === 'number' && idle <= 1, `idle right after input: ${idle}`);
      await sleep(thresholdSeconds * 1000);
      const bubble = await bubbleOf(driver, 'idle', (pollSeconds + 10) * 1000);
      assertEqual(bubble.title, 'Still working?', 'idle bubble title');
      assert(/^You have been idle for (less than a minute|\d+ minutes?)\.$/.test(bubble.body), `idle bubble body: ${bubble.body}`);
      await shootBubbles(driver, 'idle');
      await answerBubble(driver, 'Still working?', 'Discard it');
      await waitFor(async () => (await running(driver)).length === 0, 20000, 'the timer to stop');
      const day = timer.spent_on;
      const stopped = (await invoke(driver, 'entries_for_day', { spentOn: day })).value.find((e) => e.id === timer.id);
      // The service stamps the end with its own clock and the pull may have brought it back: the
      // seconds tell where the application ended the timer.
      const kept = lastInput - timer.started_at;
      assert(Math.abs(stopped.seconds - kept) <= 2, `kept ${stopped.seconds} s, ${kept} s to the last input`);
      await waitFor(async () => service.list().filter((s) => s.client_ref === timer.id && s.seconds === stopped.seconds).length === 1, 30000, 'the entry once on the service');
    }),
  },
];
