// The page's bridge: commands answer through it, unknown names and refused framework operations
// are rejected, and both start windows exist, hidden, with their pages loaded.
import { assert, assertEqual, invoke, openWindow } from './lib/app.mjs';

export const args = ['--automation'];

export const tests = [
  {
    name: 'main and notify are created hidden and load their pages',
    async run({ driver }) {
      for (const page of ['index.html', 'index.html?window=notify']) {
        await openWindow(driver, page);
        assertEqual(await invoke(driver, 'fw:window.is_visible'), { ok: true, value: false }, `${page} visible`);
      }
    },
  },
  {
    name: 'a command invoked through the bridge answers',
    async run({ driver }) {
      await openWindow(driver, 'index.html');
      assertEqual(await invoke(driver, 'update_mode'), { ok: true, value: 'unattended' }, 'update_mode');
      assertEqual(await invoke(driver, 'fw:app.version'), { ok: true, value: '1.0.45' }, 'application version');
    },
  },
  {
    name: 'unknown commands and operations the capability does not grant are rejected',
    async run({ driver }) {
      await openWindow(driver, 'index.html');
      const cases = [
        ['Entry_save', {}, 'not found'],
        ['entry_save ', {}, 'not found'],
        ['fw:window.set_size', { width: 1, height: 1 }, 'not allowed'],
        ['fw:window.show', {}, 'not allowed'],
        ['fw:shortcut.register', { accelerator: 'Ctrl+K' }, 'not allowed'],
        ['fw:opener.open_url', { url: 'file:///etc/passwd' }, 'Not allowed to open'],
      ];
      for (const [command, commandArgs, text] of cases) {
        const answer = await invoke(driver, command, commandArgs);
        assert(!answer.ok && String(answer.value).includes(text), `${command}: ${JSON.stringify(answer)}`);
      }
    },
  },
  {
    name: 'malformed messages from a page are dropped and the bridge keeps working',
    async run({ driver }) {
      await openWindow(driver, 'index.html');
      const channel = await driver.execute(`
        const post = window.__ttPost;
        const ignore = () => {};
        post('not json', ignore);
        post(JSON.stringify({ cmd: 'update_mode' }), ignore);
        post(JSON.stringify({ id: -1, cmd: 7 }), ignore);
        post(42, ignore);
        post('{}');
        try { window.__ttPost = null; } catch (error) {}
        return typeof window.__ttPost;`);
      assertEqual(channel, 'function', 'the channel after a page script assigned over it');
      assertEqual(await invoke(driver, 'update_mode'), { ok: true, value: 'unattended' }, 'after malformed messages');
    },
  },
  {
    name: 'events reach the listening pages of every window and of one window',
    async run({ driver }) {
      const notify = await openWindow(driver, 'index.html?window=notify');
      await driver.executeAsync(`const done = arguments[0]; window.__heard = [];
        window.nativeBridge.listen('e2e-ping', (e) => window.__heard.push(e.payload)).then(() => done());`);
      const main = await openWindow(driver, 'index.html');
      await invoke(driver, 'fw:event.emit', { event: 'e2e-ping', payload: { n: 1 } });
      await invoke(driver, 'fw:event.emit_to', { target: 'main', event: 'e2e-ping', payload: { n: 2 } });
      await invoke(driver, 'fw:event.emit_to', { target: 'notify', event: 'e2e-ping', payload: { n: 3 } });
      await driver.switchTo(notify);
      const { waitFor } = await import('./lib/webdriver.mjs');
      const heard = await waitFor(async () => {
        const h = await driver.execute('return window.__heard;');
        return h.length >= 2 ? h : null;
      }, 5000, 'the events');
      assertEqual(heard, [{ n: 1 }, { n: 3 }], 'events heard by notify');
      void main;
    },
  },
];
