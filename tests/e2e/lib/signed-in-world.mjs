// What a test that signs in needs around the application: an unlocked keyring for the session
// and the loopback service on the application's default origin, closed when the test ends.
import { spawnSync } from 'node:child_process';
import { startFakeService } from '../../fake-service/server.mjs';

export async function startSignInWorld() {
  const keyring = spawnSync('gnome-keyring-daemon', ['--unlock', '--components=secrets'], { input: 'e2e-password' });
  if (keyring.status !== 0) throw new Error(`gnome-keyring-daemon: ${keyring.stderr}`);
  const service = await startFakeService({ port: Number(new URL(process.env.TT_E2E_SERVICE_ORIGIN).port) });
  process.on('exit', () => service.server.close());
  return service;
}
