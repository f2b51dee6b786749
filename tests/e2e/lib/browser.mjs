// A stand-in for the user's web browser: registered in HOME as the handler of http and https
// addresses, it follows the address it is given, redirects included, as a browser would, so a
// sign-in reaches the application's loopback callback.
import { chmod, mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

// With `gated`, each visit waits until the `release` it answers is called, so a test can
// look at the application while it waits for the browser.
export async function installBrowser(home, { gated = false } = {}) {
  const applications = join(home, '.local', 'share', 'applications');
  await mkdir(applications, { recursive: true });
  await mkdir(join(home, '.config'), { recursive: true });
  const script = join(home, 'e2e-browser.sh');
  const gate = join(home, 'e2e-browser-go');
  const wait = gated ? `while [ ! -e '${gate}' ]; do sleep 0.1; done\nrm -f '${gate}'\n` : '';
  await writeFile(script, `#!/bin/sh\n${wait}exec curl -s -L --max-redirs 5 -o /dev/null "$1"\n`);
  await chmod(script, 0o755);
  await writeFile(
    join(applications, 'e2e-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=E2E Browser\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  );
  await writeFile(
    join(home, '.config', 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=e2e-browser.desktop\nx-scheme-handler/https=e2e-browser.desktop\n',
  );
  return { release: () => writeFile(gate, '') };
}
