// Records whose key order is part of their form reach the page in that order: the keys of each
// answer as the page's own script sees them.
import { assertEqual, invoke, openWindow } from './lib/app.mjs';

export const args = ['--automation'];

// The keys of the command's answer (of its first item, when it is a list), read in the page.
function keysOf(driver, command, args = {}) {
  return driver.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.nativeBridge.invoke(arguments[0], arguments[1]).then(
       (value) => done(Object.keys(Array.isArray(value) ? value[0] : value)),
       (error) => done('rejected: ' + error));`,
    [command, args],
  );
}

export const tests = [
  {
    name: 'entries, browser rows and the support record keep their key order',
    async run({ driver }) {
      await openWindow(driver, 'index.html');
      const saved = await invoke(driver, 'entry_save', {
        entry: { id: '01J0000000000000000000KEYS', project_id: 'p1', spent_on: '2026-12-21', notes: 'order' },
      });
      assertEqual(saved, { ok: true, value: null }, 'entry_save');
      assertEqual(
        await keysOf(driver, 'entries_for_day', { spentOn: '2026-12-21' }),
        ['id', 'server_id', 'user_id', 'project_id', 'activity_id', 'task_id', 'ticket_id', 'spent_on', 'seconds', 'notes',
         'billable', 'started_at', 'ended_at', 'parallel', 'locked', 'dirty', 'conflict', 'updated_at', 'deleted', 'rev'],
        'Entry keys',
      );
      assertEqual(
        await keysOf(driver, 'bridge_browsers'),
        ['id', 'name', 'family', 'installed', 'connected', 'installUrl', 'storeless', 'appKey', 'bundled'],
        'BrowserRow keys',
      );
      assertEqual(await keysOf(driver, 'activity_support'), ['foreground', 'titles', 'input'], 'Support keys');
    },
  },
];
