// Every call from a page is answered, also one the native side cannot read.
import { assertEqual, invoke, openWindow } from './lib/app.mjs';

export const args = ['--automation'];

// The call as the bridge sends it, with the message text changed by `edit` on its way out.
function invokeEdited(driver, command, callArgs, edit) {
  return driver.executeAsync(
    `const [command, args, find, replace, done] = arguments;
     const stringify = JSON.stringify;
     JSON.stringify = (value) => stringify(value).replace(find, replace);
     const call = window.nativeBridge.invoke(command, args);
     JSON.stringify = stringify;
     call.then((value) => done({ ok: true, value: value === undefined ? null : value }), (error) => done({ ok: false, value: error }));`,
    [command, callArgs, edit.find, edit.replace],
  );
}

export const tests = [
  {
    name: 'a text the native side cannot read is rejected, not left unanswered',
    async run({ driver }) {
      await openWindow(driver, 'index.html');
      const answer = await driver.executeAsync(
        `const done = arguments[0];
         const timeout = setTimeout(() => done('no answer'), 5000);
         window.nativeBridge.invoke('setting_get', { key: 'a\\ud800' }).then(
           (value) => { clearTimeout(timeout); done({ ok: true, value }); },
           (error) => { clearTimeout(timeout); done({ ok: false, value: error }); });`,
      );
      assertEqual(answer, { ok: false, value: 'invalid JSON' }, 'lone surrogate');
    },
  },
  {
    name: 'a key given twice is rejected with its name',
    async run({ driver }) {
      await openWindow(driver, 'index.html');
      assertEqual(await invoke(driver, 'setting_set', { key: 'twice', value: 'first' }), { ok: true, value: null }, 'set');
      const twice = await invokeEdited(driver, 'setting_get', { key: 'x' }, { find: '"key":"x"', replace: '"key":"x","key":"twice"' });
      assertEqual(twice, { ok: false, value: 'duplicate field `key`' }, 'duplicate key');
    },
  },
];
