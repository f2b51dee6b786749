// The data and cache folders and the store are the user's alone, whoever makes them first: the
// desktop application on a fresh HOME, or the browser's host process before it.
import { spawn, spawnSync } from 'node:child_process';
import { chmodSync, existsSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { assertEqual, openWindow } from './lib/app.mjs';
import { waitFor } from './lib/webdriver.mjs';

const privateTmp = fileURLToPath(new URL('../private_tmp.sh', import.meta.url));

export const args = ['--automation'];

const folders = (home) => ({
  data: join(home, '.local', 'share', 'ai.morvik.tovarin.time'),
  store: join(home, '.local', 'share', 'ai.morvik.tovarin.time', 'time.sqlite'),
  cache: join(home, '.cache', 'ai.morvik.tovarin.time'),
});
const modes = (paths) => Object.fromEntries(Object.entries(paths).map(([name, path]) => [name, (statSync(path).mode & 0o777).toString(8)]));
const private_ = { data: '700', store: '600', cache: '700' };

// A tab report makes the host open the store.
const frame = (text) => {
  const body = Buffer.from(text);
  const length = Buffer.alloc(4);
  length.writeUInt32LE(body.length);
  return Buffer.concat([length, body]);
};

export const tests = [
  {
    name: 'a fresh HOME gets its folders and store for this user only',
    async run({ driver, home }) {
      await openWindow(driver, 'index.html');
      assertEqual(modes(folders(home)), private_, 'modes');
      chmodSync(folders(home).data, 0o755);  // as an earlier version left it, for the next launch
    },
  },
  {
    name: 'an existing data folder that others may read is tightened at start',
    async run({ driver, home }) {
      await openWindow(driver, 'index.html');
      assertEqual(modes(folders(home)), private_, 'modes');
    },
  },
  {
    name: 'the host process first, then the desktop application',
    async run({ binary }) {
      // A home of its own, outside the /tmp of its own that the desktop launch gets, so that the
      // running instance does not take the launch over.
      const home = mkdtempSync('/var/tmp/tovarin-host-first.');
      try {
        const host = spawnSync(binary, ['--nm-host'], { env: { ...process.env, HOME: home }, input: frame('{"type":"tab","url":"u"}'), timeout: 20000 });
        assertEqual(host.status, 0, `host status (${host.stderr})`);
        const { data, store } = folders(home);
        assertEqual(modes({ data, store }), { data: '700', store: '600' }, 'modes after the host');

        const desktop = spawn('unshare', ['--mount', '--propagation', 'private', 'sh', privateTmp, binary], {
          env: { ...process.env, HOME: home },
          stdio: 'ignore',
        });
        try {
          // WebKit's storage appears in the data folder once the page has loaded.
          const webkitStorage = join(data, 'storage');
          await waitFor(async () => existsSync(webkitStorage), 60000, webkitStorage);
          assertEqual(modes(folders(home)), private_, 'modes after the desktop start');
        } finally {
          // Gone before its home is removed: it still writes there while it quits.
          const exited = desktop.exitCode !== null || desktop.signalCode !== null
            ? Promise.resolve()
            : new Promise((resolve) => desktop.once('exit', resolve));
          desktop.kill('SIGTERM');
          const quit = setTimeout(() => desktop.kill('SIGKILL'), 20000);
          await exited;
          clearTimeout(quit);
        }
      } finally {
        rmSync(home, { recursive: true, force: true });
      }
    },
  },
];
