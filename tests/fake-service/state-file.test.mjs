// The loopback service started with a state file, as scripts/run.sh starts it: what a person did
// outlasts a restart, also one by kill -9 in the middle of a sync.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { once } from 'node:events';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { startFakeService } from './server.mjs';

const serverPath = fileURLToPath(new URL('./server.mjs', import.meta.url));
const stateFile = () => join(mkdtempSync(join(tmpdir(), 'fake-service-')), 'data', 'state.json');
const entry = (ref) => ({ project_id: 'P1', spent_on: '2027-01-15', seconds: 60, notes: ref, client_ref: ref });

async function call(origin, method, path, { token, body, key } = {}) {
  const headers = {};
  if (token) headers.authorization = `Bearer ${token}`;
  if (key) headers['idempotency-key'] = key;
  if (body !== undefined) headers['content-type'] = 'application/json';
  const response = await fetch(origin + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  const text = await response.text();
  return { status: response.status, json: text ? JSON.parse(text) : null };
}

// The service as its own process, as run.sh starts it.
async function startProcess(file) {
  const child = spawn(process.execPath, [serverPath, '--port', '0', '--state', file], { stdio: ['ignore', 'pipe', 'inherit'] });
  const [line] = await once(child.stdout, 'data');
  return { child, origin: String(line).trim() };
}

describe('lasting state', () => {
  it('keeps the account, tokens, entries and the pull position across a restart, and never gives an id twice', async () => {
    const file = stateFile();
    const first = await startFakeService({ stateFile: file, pageSize: 1 });
    const { access_token: access, refresh_token: refresh } = (await call(first.origin, 'POST', '/__fake/grant')).json;
    const made = [];
    for (const ref of ['E1', 'E2']) made.push((await call(first.origin, 'POST', '/api/v1/time/entries', { token: access, body: entry(ref), key: ref })).json);
    const page = (await call(first.origin, 'GET', '/api/v1/time/entries?user_id=me&updated_since=0&limit=1', { token: access })).json;
    await first.close();
    assert.equal(statSync(file).mode & 0o777, 0o600);
    assert.equal(statSync(join(file, '..')).mode & 0o777, 0o700);
    assert.doesNotMatch(readFileSync(file, 'utf8'), /\.tmp/);

    const second = await startFakeService({ stateFile: file, pageSize: 1 });
    const rest = await call(second.origin, 'GET', `/api/v1/time/entries?user_id=me&updated_since=0&limit=1&cursor=${page.next_cursor}`, { token: access });
    assert.deepEqual([rest.status, rest.json.data.map((e) => e.id)], [200, [made[1].id]], 'the old token and cursor still work');
    const replayed = await call(second.origin, 'POST', '/api/v1/time/entries', { token: access, body: entry('E1'), key: 'E1' });
    assert.deepEqual(replayed.json, made[0], 'a retried key answers the entry made before the restart');
    const third = (await call(second.origin, 'POST', '/api/v1/time/entries', { token: access, body: entry('E3'), key: 'E3' })).json;
    assert.ok(!made.some((e) => e.id === third.id), `new id ${third.id} is not one given out before`);
    assert.ok(third.updated_at > made[1].updated_at);
    const refreshed = await fetch(`${second.origin}/api/auth/oauth2/token`, {
      method: 'POST',
      body: new URLSearchParams({ grant_type: 'refresh_token', refresh_token: refresh, client_id: 'tovarin-desktop' }),
    });
    assert.equal(refreshed.status, 200, 'the stored refresh token is honoured');
    await second.close();
  });

  it('loses no answered change and makes no copy when killed in the middle of a sync', async () => {
    const file = stateFile();
    let service = await startProcess(file);
    const { access_token: token } = (await call(service.origin, 'POST', '/__fake/grant')).json;
    // Enough that the kill lands before the last answers even on a busy machine.
    const keys = Array.from({ length: 300 }, (_, i) => `K${i}`);
    const answered = new Map();
    const pushes = keys.map((key) =>
      call(service.origin, 'POST', '/api/v1/time/entries', { token, body: entry(key), key })
        .then((answer) => answered.set(key, answer.json))
        .catch(() => {}),
    );
    while (answered.size < 10) await new Promise((resolve) => setTimeout(resolve, 1));
    service.child.kill('SIGKILL');
    await Promise.all(pushes);
    assert.ok(answered.size < keys.length, 'the kill came in the middle of the sync');

    service = await startProcess(file);
    try {
      // The client retries everything it has no answer for, and repeats some it has.
      for (const key of keys) {
        const again = await call(service.origin, 'POST', '/api/v1/time/entries', { token, body: entry(key), key });
        assert.equal(again.status, 201);
        if (answered.has(key)) assert.deepEqual(again.json, answered.get(key));
      }
      const state = (await call(service.origin, 'GET', '/__fake/state')).json;
      const ids = state.entries.map((e) => e.id);
      assert.equal(new Set(ids).size, ids.length, 'no id given twice');
      assert.deepEqual(state.entries.map((e) => e.client_ref).sort(), [...keys].sort(), 'one entry per key');
    } finally {
      service.child.kill('SIGKILL');
    }
  });
});
