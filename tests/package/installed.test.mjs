// The application installed from the Debian package: it starts from /opt and asks for the
// administrator's password to update ("prompted").
import { assertEqual, invoke, openWindow } from '../e2e/lib/app.mjs';

export const args = ['--automation'];

export const tests = [
  {
    name: 'the packaged application starts and updates through the package tool',
    async run({ driver }) {
      await openWindow(driver, 'index.html');
      assertEqual(await invoke(driver, 'update_mode'), { ok: true, value: 'prompted' }, 'update_mode');
      assertEqual(await invoke(driver, 'fw:app.version'), { ok: true, value: '1.0.45' }, 'version');
    },
  },
];
