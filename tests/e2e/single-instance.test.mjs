// Launches at the same moment: exactly one instance runs, every other launch hands over and exits 0.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { assertEqual } from './lib/app.mjs';

const privateTmp = fileURLToPath(new URL('../private_tmp.sh', import.meta.url));

export const args = ['--automation'];

// In a /tmp of its own (so the harness's instance takes nothing over): starts the launches
// together, waits until at most one runs (a minute at most), then reports how many ended, how
// many run and how many ended with a failure.
const launchesAtOnce = `
  pids=()
  for i in $(seq "$LAUNCHES"); do "$BINARY" & pids+=($!); done
  running() { local n=0; for pid in "\${pids[@]}"; do kill -0 "$pid" 2>/dev/null && n=$((n + 1)); done; echo $n; }
  for i in $(seq 300); do [ "$(running)" -le 1 ] && break; sleep 0.2; done
  sleep 1
  exited=0 running=0 failed=0
  for pid in "\${pids[@]}"; do
    if kill -0 "$pid" 2>/dev/null; then running=$((running + 1)); kill "$pid"; continue; fi
    exited=$((exited + 1))
    wait "$pid" || failed=$((failed + 1))
  done
  echo "$exited $running $failed"
  wait`;

export const tests = [
  {
    name: 'six launches at once give one instance',
    async run({ binary }) {
      const home = mkdtempSync('/var/tmp/tovarin-at-once.');
      try {
        const run = spawnSync('unshare', ['--mount', '--propagation', 'private', 'sh', privateTmp, 'bash', '-c', launchesAtOnce], {
          env: { ...process.env, HOME: home, BINARY: binary, LAUNCHES: '6' },
          timeout: 120000,
          encoding: 'utf8',
        });
        const [exited, running, failed] = run.stdout.trim().split(' ').map(Number);
        assertEqual({ exited, running, failed }, { exited: 5, running: 1, failed: 0 }, `launches (${run.stderr})`);
      } finally {
        rmSync(home, { recursive: true, force: true });
      }
    },
  },
];
