// The page comes with the security policy and both script hashes; the local-file protocol serves
// files below the screenshots folder and nothing else.
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { assert, assertEqual, openWindow } from './lib/app.mjs';

export const args = ['--automation'];

const here = dirname(fileURLToPath(import.meta.url));
const sha256 = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const serviceHost = new URL(process.env.TT_E2E_SERVICE_ORIGIN ?? 'http://127.0.0.1:47900').host;

// A 1 × 1 PNG.
const png = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==',
  'base64',
);

export const tests = [
  {
    name: 'the page is served with the policy and the two script hashes',
    async run({ driver }) {
      for (const page of ['index.html', 'index.html?window=notify']) {
        await openWindow(driver, page);
        const served = await driver.executeAsync(`const done = arguments[0];
          fetch('/index.html').then(async (r) => done({ policy: r.headers.get('content-security-policy'), body: await r.text() }),
                                    (e) => done({ error: String(e) }));`);
        assert(!served.error, served.error);
        const inline = [...served.body.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/gi)]
          .filter((m) => !/\bsrc\s*=/i.test(m[1]))
          .map((m) => sha256(m[2]));
        const bridge = sha256(readFileSync(join(here, '../../framework/gtk/bridge.js'), 'utf8'));
        assertEqual(inline.length, 1, 'inline scripts in the page');
        assertEqual(
          served.policy,
          "default-src 'self'; img-src 'self' data: asset: http://asset.localhost; style-src 'self' 'unsafe-inline'; " +
            `connect-src 'self' https://${serviceHost} http://127.0.0.1:* ipc: http://ipc.localhost; ` +
            `script-src 'self' ${inline[0]} ${bridge}`,
          `policy of ${page}`,
        );
      }
    },
  },
  {
    name: 'the local-file protocol serves only files below the screenshots folder',
    async run({ driver, home }) {
      const shots = join(home, '.local/share/ai.morvik.tovarin.time/shots');
      mkdirSync(join(shots, '2025'), { recursive: true });
      writeFileSync(join(shots, '1700000000-abcdef.jpg'), png);
      writeFileSync(join(shots, '2025', 'deep.jpg'), png);
      writeFileSync(join(home, 'outside.jpg'), png);
      writeFileSync(join(home, '.local/share/ai.morvik.tovarin.time/time.jpg'), png);
      symlinkSync(join(home, 'outside.jpg'), join(shots, 'escape.jpg'));
      await openWindow(driver, 'index.html');
      const cases = [
        [join(shots, '1700000000-abcdef.jpg'), true],
        [join(shots, '2025', 'deep.jpg'), true],
        [join(home, 'outside.jpg'), false],
        [join(home, '.local/share/ai.morvik.tovarin.time/time.jpg'), false],
        [`${shots}/../time.jpg`, false],
        [`${shots}/2025/../1700000000-abcdef.jpg`, false],
        [join(shots, 'escape.jpg'), false],
        ['/etc/hostname', false],
      ];
      for (const [path, loads] of cases) {
        const loaded = await driver.executeAsync(
          `const done = arguments[arguments.length - 1];
           const img = new Image();
           img.onload = () => done(img.naturalWidth === 1);
           img.onerror = () => done(false);
           img.src = window.nativeBridge.assetUrl(arguments[0]);
           document.body.appendChild(img);`,
          [path],
        );
        assertEqual(loaded, loads, `image ${path}`);
      }
    },
  },
];
