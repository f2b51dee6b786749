// Tests of the loopback service, run with `node --test`.
import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import { request } from 'node:http';
import { after, before, beforeEach, describe, it } from 'node:test';
import { startFakeService } from './server.mjs';

let service;
let auth;
let clock = 1_800_000_000;

before(async () => {
  service = await startFakeService({ clock: () => clock, today: () => '2027-01-15', pageSize: 2 });
});
after(() => service.close());
beforeEach(() => {
  service.reset();
  auth = { authorization: `Bearer ${service.grant().access_token}` };
});

async function call(method, path, { body, headers = {}, raw } = {}) {
  const init = { method, headers: { ...auth, ...headers } };
  if (body !== undefined) {
    init.body = JSON.stringify(body);
    init.headers['content-type'] = 'application/json';
  }
  if (raw !== undefined) init.body = raw;
  const response = await fetch(service.origin + path, init);
  const text = await response.text();
  return { status: response.status, headers: response.headers, json: text ? JSON.parse(text) : null };
}

const payload = (extra = {}) => ({
  project_id: 'P1',
  activity_id: null,
  task_id: null,
  ticket_id: null,
  spent_on: '2027-01-15',
  seconds: 600,
  notes: 'n',
  billable: true,
  source: 'desktop',
  client_ref: 'E1',
  parallel: false,
  ...extra,
});

describe('cross-origin access', () => {
  it('answers preflights and puts the allow-origin header on every answer, errors included', async () => {
    const preflight = await fetch(`${service.origin}/api/v1/time/entries`, {
      method: 'OPTIONS',
      headers: { origin: 'tovarin://localhost', 'access-control-request-method': 'POST', 'access-control-request-headers': 'authorization, content-type, idempotency-key' },
    });
    assert.equal(preflight.status, 204);
    assert.equal(preflight.headers.get('access-control-allow-headers'), 'authorization, content-type, idempotency-key');
    assert.match(preflight.headers.get('access-control-allow-methods'), /PATCH/);
    for (const answer of [
      await call('GET', '/api/v1/time/picker'),
      await call('GET', '/api/v1/time/picker', { headers: { authorization: 'Bearer nope' } }),
      await call('GET', '/api/v1/time/nothing'),
      await call('POST', '/api/v1/time/entries', { raw: '{not json', headers: { 'content-type': 'application/json' } }),
    ]) {
      assert.equal(answer.headers.get('access-control-allow-origin'), '*');
    }
  });
});

describe('creating entries', () => {
  it('honours idempotency keys: a repeated key answers the first result and makes no second entry', async () => {
    const first = await call('POST', '/api/v1/time/entries', { body: payload(), headers: { 'idempotency-key': 'E1' } });
    const again = await call('POST', '/api/v1/time/entries', { body: payload({ seconds: 999 }), headers: { 'idempotency-key': 'E1' } });
    assert.equal(first.status, 201);
    assert.deepEqual(again, { ...again, status: 201, json: first.json });
    assert.equal(service.list().length, 1);
    const other = await call('POST', '/api/v1/time/entries', { body: payload({ client_ref: 'E2' }), headers: { 'idempotency-key': 'E2' } });
    assert.notEqual(other.json.id, first.json.id);
    assert.equal(service.list().length, 2);
  });

  it('does not remember refusals, so a corrected retry with the same key succeeds', async () => {
    const refused = await call('POST', '/api/v1/time/entries', { body: payload({ project_id: 'NOPE' }), headers: { 'idempotency-key': 'E1' } });
    assert.equal(refused.status, 422);
    assert.equal(refused.json.detail, 'Project NOPE does not exist.');
    const fixed = await call('POST', '/api/v1/time/entries', { body: payload(), headers: { 'idempotency-key': 'E1' } });
    assert.equal(fixed.status, 201);
  });

  it('refuses what the store could not keep', async () => {
    for (const [body, detail] of [
      [payload({ spent_on: '15.01.2027' }), 'The day must be written as YYYY-MM-DD.'],
      [payload({ seconds: -5 }), 'Seconds must be a whole number, zero or more.'],
      [payload({ task_id: 'T1', ticket_id: 'K1' }), 'An entry is booked on a task or a ticket, not both.'],
      [[1, 2], 'The entry must be a JSON object.'],
    ]) {
      const answer = await call('POST', '/api/v1/time/entries', { body });
      assert.equal(answer.status, 422);
      assert.equal(answer.json.detail, detail);
    }
  });
});

describe('timers', () => {
  it('starts one primary timer, refuses a second with 409, stops and restarts today only', async () => {
    const started = await call('POST', '/api/v1/time/timer/start', { body: payload({ seconds: 0 }), headers: { 'idempotency-key': 'E1' } });
    assert.equal(started.status, 201);
    assert.equal(started.json.started_at, clock);
    const taken = await call('POST', '/api/v1/time/timer/start', { body: payload({ client_ref: 'E2' }), headers: { 'idempotency-key': 'E2' } });
    assert.equal(taken.status, 409);
    assert.match(taken.json.type, /\/timer_running$/);
    const timers = await call('GET', '/api/v1/time/timer');
    assert.deepEqual(timers.json.entries.map((e) => e.id), [started.json.id]);
    assert.equal(timers.json.entry.id, started.json.id);

    clock += 90;
    const stopped = await call('POST', '/api/v1/time/timer/stop', { body: { entry_id: started.json.id } });
    assert.equal(stopped.json.seconds, 90);
    assert.equal((await call('POST', '/api/v1/time/timer/stop', { body: { entry_id: started.json.id } })).status, 409);
    assert.equal((await call('POST', `/api/v1/time/entries/${started.json.id}/restart`)).status, 200);
    assert.equal((await call('POST', `/api/v1/time/entries/${started.json.id}/restart`)).status, 200, 'a restart repeated is answered unchanged');

    const old = await call('POST', '/api/v1/time/entries', { body: payload({ spent_on: '2027-01-14', client_ref: 'E3' }) });
    const refused = await call('POST', `/api/v1/time/entries/${old.json.id}/restart`);
    assert.equal(refused.status, 409);
    assert.ok(refused.json.type.endsWith('/not_today'));
  });

  it('counts the seconds a timer is started, corrected or restarted with as time already run', async () => {
    const start = clock;
    const started = await call('POST', '/api/v1/time/timer/start', { body: payload({ seconds: 1500 }), headers: { 'idempotency-key': 'E1' } });
    assert.deepEqual([started.json.started_at, started.json.seconds], [start - 1500, 1500]);
    clock += 60;
    const corrected = await call('PATCH', `/api/v1/time/entries/${started.json.id}`, { body: { seconds: 3600 } });
    assert.equal(corrected.json.started_at, clock - 3600);
    clock += 40;
    const stopped = await call('POST', '/api/v1/time/timer/stop', { body: { entry_id: started.json.id } });
    assert.deepEqual([stopped.json.seconds, stopped.json.ended_at], [3640, clock]);
    const notes = await call('PATCH', `/api/v1/time/entries/${started.json.id}`, { body: { notes: 'kept', seconds: 3000 } });
    assert.deepEqual([notes.json.started_at, notes.json.ended_at], [clock - 3640, clock], 'a finished entry keeps its times');
    clock += 500;
    const restarted = await call('POST', `/api/v1/time/entries/${started.json.id}/restart`);
    assert.deepEqual([restarted.json.started_at, restarted.json.ended_at], [clock - 3000, null]);
  });

  it('allows parallel timers only when the account does', async () => {
    await call('POST', '/api/v1/time/timer/start', { body: payload() });
    assert.equal((await call('POST', '/api/v1/time/timer/start', { body: payload({ client_ref: 'E2', parallel: true }) })).status, 422);
    service.picker.parallel_timers = true;
    assert.equal((await call('POST', '/api/v1/time/timer/start', { body: payload({ client_ref: 'E2', parallel: true }) })).status, 201);
  });
});

describe('changes', () => {
  it('pages with a cursor in update order and lists deletions only when asked', async () => {
    const ids = [];
    for (const ref of ['E1', 'E2', 'E3']) ids.push((await call('POST', '/api/v1/time/entries', { body: payload({ client_ref: ref }) })).json.id);
    assert.equal((await call('DELETE', `/api/v1/time/entries/${ids[0]}`)).status, 204);
    assert.equal((await call('DELETE', `/api/v1/time/entries/${ids[0]}`)).status, 204, 'a repeated delete is answered the same');
    await call('PATCH', `/api/v1/time/entries/${ids[1]}`, { body: { notes: 'edited' } });
    const seen = [];
    let cursor = null;
    let pages = 0;
    do {
      const query = `user_id=me&updated_since=0&include_deleted=1&limit=100${cursor ? `&cursor=${cursor}` : ''}`;
      const page = (await call('GET', `/api/v1/time/entries?${query}`)).json;
      pages++;
      seen.push(...page.data.map((e) => `${e.client_ref}${e.deleted ? ' deleted' : ''}${e.notes === 'edited' ? ' edited' : ''}`));
      cursor = page.has_more ? page.next_cursor : null;
    } while (cursor);
    assert.equal(pages, 2);
    assert.deepEqual(seen, ['E3', 'E1 deleted', 'E2 edited']);
    const stamps = service.list().map((e) => e.updated_at);
    assert.equal(new Set(stamps).size, stamps.length, 'every change gets its own update time');
    const since = Math.max(...stamps) - 1;
    const live = (await call('GET', `/api/v1/time/entries?user_id=me&updated_since=${since}&limit=100`)).json;
    assert.deepEqual(live.data.map((e) => e.client_ref), ['E2']);
    assert.equal((await call('GET', '/api/v1/time/entries?user_id=me&updated_since=0&cursor=bogus')).status, 422);
  });

  it('refuses changes to locked entries', async () => {
    const created = await call('POST', '/api/v1/time/entries', { body: payload() });
    service.entries.get(created.json.id).approval_state = 'approved';
    const answer = await call('PATCH', `/api/v1/time/entries/${created.json.id}`, { body: { notes: 'x' } });
    assert.equal(answer.status, 409);
    assert.equal(answer.json.detail, 'This entry is locked and can no longer be changed.');
  });
});

describe('picker and project activities', () => {
  it('answers the picker and a project’s activities without hidden ones', async () => {
    const picker = await call('GET', '/api/v1/time/picker');
    assert.equal(picker.json.parallel_timers, false);
    assert.ok(picker.json.activities_by_project.P1.length > 0);
    service.hiddenActivities.set('P1', new Set(['A1']));
    const activities = await call('GET', '/api/v1/time/projects/P1/activities');
    assert.deepEqual(activities.json.global.find((a) => a.id === 'A1'), { id: 'A1', name: 'Design', hidden: true });
    assert.equal((await call('GET', '/api/v1/time/projects/NOPE/activities')).status, 404);
  });
});

describe('fault injection', () => {
  it('refuses, delays and drops as told, once or several times', async () => {
    service.addFault({ path: '/api/v1/time/picker', action: 'status', status: 503, times: 2 });
    assert.equal((await call('GET', '/api/v1/time/picker')).status, 503);
    assert.equal((await call('GET', '/api/v1/time/picker')).status, 503);
    assert.equal((await call('GET', '/api/v1/time/picker')).status, 200);

    service.addFault({ method: 'POST', action: 'status', status: 422, detail: 'Week is closed.' });
    const refused = await call('POST', '/api/v1/time/entries', { body: payload() });
    assert.deepEqual([refused.status, refused.json.detail], [422, 'Week is closed.']);
    assert.equal(service.list().length, 0);

    service.addFault({ action: 'drop' });
    await assert.rejects(call('GET', '/api/v1/time/picker'));
  });

  it('applies a push and then drops the answer; the retry with the same key makes no second entry', async () => {
    service.addFault({ method: 'POST', path: '/api/v1/time/entries', action: 'drop-after' });
    await assert.rejects(call('POST', '/api/v1/time/entries', { body: payload(), headers: { 'idempotency-key': 'E1' } }));
    assert.equal(service.list().length, 1);
    const retry = await call('POST', '/api/v1/time/entries', { body: payload(), headers: { 'idempotency-key': 'E1' } });
    assert.equal(retry.status, 201);
    assert.equal(service.list().length, 1);
  });

  it('answers a chosen body, for example one that is not JSON', async () => {
    service.addFault({ action: 'body', status: 200, body: '<html>maintenance</html>', contentType: 'text/html' });
    const response = await fetch(`${service.origin}/api/v1/time/picker`, { headers: auth });
    assert.equal(await response.text(), '<html>maintenance</html>');
  });

  it('closes every connection while down and is reachable again afterwards', async () => {
    service.setDown(true);
    await assert.rejects(call('GET', '/api/v1/time/picker'));
    service.setDown(false);
    assert.equal((await call('GET', '/api/v1/time/picker')).status, 200);
  });

  it('is controlled over HTTP by tests in other processes', async () => {
    const post = (path, body) => fetch(service.origin + path, { method: 'POST', body: JSON.stringify(body) });
    await post('/__fake/faults', [{ path: '/api/v1/time/picker', action: 'status', status: 429 }]);
    assert.equal((await call('GET', '/api/v1/time/picker')).status, 429);
    const granted = await (await post('/__fake/grant', {})).json();
    auth = { authorization: `Bearer ${granted.access_token}` };
    await call('POST', '/api/v1/time/entries', { body: payload() });
    const state = await (await fetch(`${service.origin}/__fake/state`)).json();
    assert.deepEqual(state.entries.map((e) => e.client_ref), ['E1']);
  });

  it('refuses bodies over 1 MiB', async () => {
    const answer = await call('POST', '/api/v1/time/entries', { raw: 'x'.repeat(1024 * 1024 + 1) });
    assert.equal(answer.status, 413);
  });
});

describe('sign-in', () => {
  const verifier = randomBytes(32).toString('base64url');
  const challenge = createHash('sha256').update(verifier).digest('base64url');
  const redirect = 'http://127.0.0.1:47822/callback';

  function authorize(params) {
    const query = new URLSearchParams({
      response_type: 'code',
      client_id: 'tovarin-desktop',
      redirect_uri: redirect,
      scope: 'time:read time:write offline_access openid profile email',
      state: 'S',
      code_challenge: challenge,
      code_challenge_method: 'S256',
      ...params,
    });
    return new Promise((resolve, reject) => {
      request(`${service.origin}/api/auth/oauth2/authorize?${query}`, (res) => {
        res.resume();
        resolve({ status: res.statusCode, location: res.headers.location ? new URL(res.headers.location) : null });
      })
        .on('error', reject)
        .end();
    });
  }

  const token = (form) =>
    fetch(`${service.origin}/api/auth/oauth2/token`, {
      method: 'POST',
      headers: { 'content-type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams(form),
    }).then(async (r) => ({ status: r.status, json: await r.json() }));

  it('signs in with a code and proof key, refreshes with rotation, answers user info and revokes', async () => {
    const { status, location } = await authorize({});
    assert.equal(status, 302);
    assert.equal(`${location.origin}${location.pathname}`, redirect);
    assert.equal(location.searchParams.get('state'), 'S');
    const code = location.searchParams.get('code');
    const exchange = { grant_type: 'authorization_code', code, redirect_uri: redirect, client_id: 'tovarin-desktop', code_verifier: verifier };
    const tokens = await token(exchange);
    assert.equal(tokens.status, 200);
    assert.equal(tokens.json.expires_in, 3600);
    assert.equal((await token(exchange)).json.error, 'invalid_grant', 'a code works once');

    const info = await fetch(`${service.origin}/api/auth/oauth2/userinfo`, { headers: { authorization: `Bearer ${tokens.json.access_token}` } });
    assert.deepEqual(await info.json(), { sub: 'U1', name: 'Ada Example', email: 'ada@example.test' });

    const refreshed = await token({ grant_type: 'refresh_token', refresh_token: tokens.json.refresh_token, client_id: 'tovarin-desktop' });
    assert.notEqual(refreshed.json.refresh_token, tokens.json.refresh_token);
    const reused = await token({ grant_type: 'refresh_token', refresh_token: tokens.json.refresh_token, client_id: 'tovarin-desktop' });
    assert.deepEqual([reused.status, reused.json.error], [400, 'invalid_grant']);

    await fetch(`${service.origin}/api/auth/oauth2/revoke`, {
      method: 'POST',
      body: new URLSearchParams({ token: refreshed.json.refresh_token, token_type_hint: 'refresh_token', client_id: 'tovarin-desktop' }),
    });
    const afterRevoke = await fetch(`${service.origin}/api/v1/time/picker`, { headers: { authorization: `Bearer ${refreshed.json.access_token}` } });
    assert.equal(afterRevoke.status, 401);
  });

  it('refuses a wrong verifier, an unregistered redirect and a denied sign-in', async () => {
    const { location } = await authorize({});
    const bad = await token({
      grant_type: 'authorization_code',
      code: location.searchParams.get('code'),
      redirect_uri: redirect,
      client_id: 'tovarin-desktop',
      code_verifier: 'x'.repeat(43),
    });
    assert.deepEqual([bad.status, bad.json.error], [400, 'invalid_grant']);
    assert.equal((await authorize({ redirect_uri: 'http://127.0.0.1:9999/callback' })).status, 400);
    service.denySignIn = true;
    const denied = await authorize({});
    assert.equal(denied.location.searchParams.get('error'), 'access_denied');
    assert.equal(denied.location.searchParams.get('state'), 'S');
  });

  it('lets an access token expire', async () => {
    const granted = service.grant();
    clock += 3600;
    const answer = await fetch(`${service.origin}/api/v1/time/picker`, { headers: { authorization: `Bearer ${granted.access_token}` } });
    assert.equal(answer.status, 401);
  });
});
