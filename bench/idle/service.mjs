// The loopback service for the idle benchmark, on the application's default origin, knowing the
// refresh token that bench/idle/run.sh stores in the keyring. Runs until it is killed.
import { startFakeService } from '../../tests/fake-service/server.mjs';

const service = await startFakeService({ port: Number(process.argv[2]), rotateRefreshTokens: false });
service.grant(process.argv[3]);
process.stdout.write('ready\n');
