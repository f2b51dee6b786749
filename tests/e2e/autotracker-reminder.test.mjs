// The daily reminder: a reminder time one minute ahead raises the reminder bubble while no timer runs.
import { assert, assertEqual, invoke, openWindow } from './lib/app.mjs';
import { signIn } from './lib/session.mjs';
import { startSignInWorld } from './lib/signed-in-world.mjs';
import { bubbleOf, shootBubbles, useSettings } from './lib/tracking.mjs';
import { waitFor } from './lib/webdriver.mjs';

export const args = ['--automation'];

await startSignInWorld();

export const tests = [
  {
    name: 'a reminder time one minute ahead raises the reminder bubble',
    async run({ driver, home }) {
      await signIn(driver, home);
      await openWindow(driver, 'index.html');
      const [at, due] = await driver.execute(`const d = new Date(Date.now() + 60000);
        d.setSeconds(0, 0);
        return [String(d.getHours()).padStart(2, '0') + ':' + String(d.getMinutes()).padStart(2, '0'), d.getTime() / 1000];`);
      await useSettings(driver, { remind_at: at });
      const last = await waitFor(async () => Number((await invoke(driver, 'setting_get', { key: 'remind_last' })).value) || null, 150000, 'the reminder');
      const bubble = await bubbleOf(driver, 'reminder');
      assertEqual([bubble.title, bubble.actions.map((a) => a.label)], ['No timer is running', ['Start a timer']], 'the reminder bubble');
      await shootBubbles(driver, 'reminder');
      assert(last >= due && last <= due + 61, `reminded at ${last} for ${at} (${due})`);
    },
  },
];
