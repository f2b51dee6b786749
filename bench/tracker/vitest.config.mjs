// Runs the tracker benchmark from the repository root so it can import the web sources.
import { fileURLToPath } from 'node:url';

export default {
  root: fileURLToPath(new URL('../..', import.meta.url)),
  test: { benchmark: { include: ['bench/tracker/*.bench.ts'] }, env: { TZ: 'Europe/Berlin' } },
};
