// Runs the review benchmark from the repository root so it can import the web sources; Preact is
// the web interface's own, resolved from there.
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const fromWeb = createRequire(new URL('../../web/package.json', import.meta.url));
const preact = ['preact', 'preact/hooks', 'preact/jsx-runtime', 'preact/jsx-dev-runtime'];

export default {
  root: fileURLToPath(new URL('../..', import.meta.url)),
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  resolve: { alias: preact.map((name) => ({ find: new RegExp(`^${name}$`), replacement: fromWeb.resolve(name) })) },
  test: { environment: 'happy-dom', benchmark: { include: ['bench/review/*.bench.tsx'] }, env: { TZ: 'Europe/Berlin' } },
};
