// @vitest-environment node
// The engine against the real loopback service, started on a free port by each test.
import { afterEach, describe, expect, it } from 'vitest';
import { startFakeService, type FakeService } from '../../../tests/fake-service/server.mjs';
import type { Entry } from '../native/types';
import { makeApi } from './api';
import { SyncEngine } from './engine';
import { statusLine, syncStatus } from './status';
import { MemoryStore } from './testing/memoryStore';

const DAY = '2027-01-15';
let clock = 1_800_000_000;
let service: FakeService;

afterEach(() => service?.close());

async function connect(options: { pageSize?: number } = {}) {
  service = await startFakeService({ clock: () => clock, today: () => DAY, pageSize: options.pageSize });
  const token = service.grant().access_token;
  const store = new MemoryStore();
  const engine = (timeoutMs?: number) =>
    new SyncEngine({
      store,
      now: () => clock,
      api: makeApi({ origin: service.origin, fetch: (i, init) => fetch(i, init), token: async () => token, timeoutMs }),
    });
  return { store, engine, token };
}

const manual = (id: string, extra: Partial<Entry> = {}): Entry => ({ id, project_id: 'P1', spent_on: DAY, seconds: 900, notes: `notes of ${id}`, ...extra });

async function direct(token: string, method: string, path: string, body?: unknown) {
  const response = await fetch(service.origin + path, {
    method,
    headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return response.status === 204 ? null : response.json();
}

describe('synchronising with the service', () => {
  it('pushes saves, timers and deletions, pulls another device’s changes and fills the picker', async () => {
    const { store, engine, token } = await connect();
    const sync = engine();
    await store.entrySave(manual('E1'));
    await store.entrySave(manual('E2', { seconds: 0, started_at: clock - 60, ended_at: null }));
    await store.entrySave(manual('E3', { deleted: 1 }));
    const first = await sync.syncRound();
    expect(first).toMatchObject({ pushed: 3, conflicts: 0, offline: false });
    const held = service.list();
    expect(held.map((e) => [e.client_ref, e.deleted, e.started_at !== null && e.ended_at === null])).toEqual([
      ['E1', false, false],
      ['E3', true, false],
      ['E2', false, true],
    ]);
    expect(service.requests.filter((r) => r.method === 'POST').map((r) => r.idempotencyKey)).toEqual(['E1', 'E3', 'E2']);
    expect((await store.cacheGet('project')).map((p) => p.label)).toEqual(['Internal', 'Mobile app', 'Website']);

    // Another device edits E1 and adds an entry; the next pass brings both.
    clock += 100;
    const e1 = held.find((e) => e.client_ref === 'E1')!;
    await direct(token, 'PATCH', `/api/v1/time/entries/${e1.id}`, { notes: 'edited elsewhere' });
    const other = await direct(token, 'POST', '/api/v1/time/entries', { project_id: 'P2', spent_on: DAY, seconds: 60, notes: 'web' });
    const second = await sync.syncRound();
    expect(second.pushed).toBe(0);
    expect(store.get('E1')!.notes).toBe('edited elsewhere');
    expect(store.get(other.id)).toMatchObject({ server_id: other.id, project_id: 'P2', dirty: 0 });
    expect(Number(store.cursor)).toBe(Math.max(...service.list().map((e) => e.updated_at)));

    // Stopping the timer locally stops it on the service with the local seconds.
    clock += 240;
    await store.entrySave({ ...store.get('E2')!, ended_at: clock, seconds: 300 });
    await sync.syncRound();
    const e2 = service.list().find((e) => e.client_ref === 'E2')!;
    expect([e2.ended_at, e2.seconds]).toEqual([clock, 300]);
    expect(await store.entriesOutbox()).toEqual([]);
  });

  it('pages through many changes and stores the position only after the last page', async () => {
    const { store, engine, token } = await connect({ pageSize: 2 });
    for (let i = 0; i < 5; i++) await direct(token, 'POST', '/api/v1/time/entries', { project_id: 'P1', spent_on: DAY, seconds: i });
    service.addFault({ method: 'GET', path: '/api/v1/time/entries', action: 'status', status: 400, detail: 'Try later.', times: 1 });
    // The first page fails: nothing is stored and the position stays.
    expect(await engine().syncRound()).toMatchObject({ offline: true });
    expect(store.cursor).toBeNull();
    expect(await engine().pullEntries()).toBe(5);
    expect(service.requests.filter((r) => r.path === '/api/v1/time/entries' && r.method === 'GET')).toHaveLength(4);
    expect(Number(store.cursor)).toBe(Math.max(...service.list().map((e) => e.updated_at)));
  });

  it('stops a timer taken elsewhere and lists it as refused', async () => {
    const { store, engine, token } = await connect();
    await direct(token, 'POST', '/api/v1/time/timer/start', { project_id: 'P2', spent_on: DAY, seconds: 0 });
    await store.entrySave(manual('E1', { seconds: 0, started_at: clock - 120, ended_at: null }));
    const sync = engine();
    const view = await syncStatus({ requestSync: () => sync.requestSync(), hasSession: async () => true, store });
    expect(view!.conflicts.map((e) => [e.id, e.conflict, e.ended_at, e.seconds])).toEqual([['E1', 'timer_taken', clock, 120]]);
    expect(service.list().filter((e) => e.client_ref === 'E1')).toEqual([]);
  });

  it('keeps working offline and sends every change once the service is back', async () => {
    const { store, engine } = await connect();
    service.setDown(true);
    for (const id of ['E1', 'E2', 'E3']) await store.entrySave(manual(id));
    const sync = engine();
    const offline = await syncStatus({ requestSync: () => sync.requestSync(), hasSession: async () => true, store });
    expect(statusLine(offline!)).toBe('Offline — 3 changes saved here, going up when the connection comes back.');
    service.setDown(false);
    const online = await syncStatus({ requestSync: () => sync.requestSync(), hasSession: async () => true, store });
    expect(online).toEqual({ offline: false, pending: 0, conflicts: [] });
    expect(service.list().map((e) => e.client_ref)).toEqual(['E1', 'E2', 'E3']);
  });

  it('recovers from answers lost after the service applied a push, without duplicates or lost changes', async () => {
    const { store, engine } = await connect();
    // A timer start is applied but its answer is lost; the user then stops the timer.
    await store.entrySave(manual('E1', { seconds: 0, started_at: clock - 30, ended_at: null }));
    service.addFault({ path: '/api/v1/time/timer/start', action: 'drop-after' });
    expect(await engine().syncRound()).toMatchObject({ offline: true });
    clock += 60;
    await store.entrySave({ ...store.get('E1')!, ended_at: clock, seconds: 90, notes: 'stopped' });
    // A manual entry is created but its answer is lost; the user then edits it.
    await store.entrySave(manual('E2'));
    service.addFault({ path: '/api/v1/time/entries', method: 'POST', action: 'drop-after' });
    expect(await engine().syncRound()).toMatchObject({ offline: true });
    await store.entrySave(manual('E2', { notes: 'edited after the lost answer' }));
    expect(await engine().syncRound()).toMatchObject({ offline: false, conflicts: 0 });
    const held = service.list();
    expect(held.map((e) => [e.client_ref, e.notes, e.seconds, e.ended_at !== null])).toEqual([
      ['E1', 'stopped', 90, true],
      ['E2', 'edited after the lost answer', 900, false],
    ]);
  });

  // Each case: what the person did to a timer while the service could not be reached.
  it.each([
    [
      'started 25 minutes before the service is reached',
      async (store: MemoryStore) => {
        service.setDown(true);
        await store.entrySave(manual('E1', { seconds: 0, started_at: clock - 1500, ended_at: null }));
      },
    ],
    [
      'resumed offline from its 30 minutes on the service',
      async (store: MemoryStore, sync: SyncEngine) => {
        await store.entrySave(manual('E1', { seconds: 1800, started_at: clock - 1800, ended_at: clock }));
        await sync.syncRound();
        service.setDown(true);
        await store.entrySave({ ...store.get('E1')!, started_at: clock - 1800, ended_at: null, updated_at: clock });
        clock += 1500;
      },
    ],
    [
      'set to one hour offline while it ran',
      async (store: MemoryStore, sync: SyncEngine) => {
        await store.entrySave(manual('E1', { seconds: 0, started_at: clock - 60, ended_at: null }));
        await sync.syncRound();
        service.setDown(true);
        await store.entrySave({ ...store.get('E1')!, seconds: 3600, started_at: clock - 3600, updated_at: clock });
      },
    ],
  ] as const)('a timer %s keeps its clock through the sync', async (_, offlineWork) => {
    const { store, engine } = await connect();
    const sync = engine();
    await offlineWork(store, sync);
    const started = store.get('E1')!.started_at;
    expect(await sync.syncRound()).toMatchObject({ offline: true });
    clock += 120;
    service.setDown(false);
    expect(await sync.syncRound()).toMatchObject({ offline: false, conflicts: 0 });
    expect(store.get('E1')).toMatchObject({ started_at: started, ended_at: null, dirty: 0 });
    const held = service.list().find((e) => e.client_ref === 'E1')!;
    expect([held.started_at, held.ended_at]).toEqual([started, null]);
  });

  it('treats a service that stops answering as offline', async () => {
    const { store, engine } = await connect();
    await store.entrySave(manual('E1'));
    service.addFault({ action: 'hang' });
    expect(await engine(100).syncRound()).toMatchObject({ offline: true, pushed: 0 });
    expect(await engine().syncRound()).toMatchObject({ offline: false, pushed: 1 });
  });

  it.each([
    ['a page that is not JSON', { action: 'body', status: 200, body: '<html>maintenance</html>' }],
    ['a body that is far too large', { action: 'body', status: 200, body: JSON.stringify({ data: [], pad: 'x'.repeat(9 << 20) }) }],
    ['an entry with text for seconds', { action: 'body', status: 200, body: JSON.stringify({ data: [{ id: 'S1', spent_on: DAY, project_id: 'P1', seconds: 'many' }] }) }],
  ] as const)('fails the pass on %s from the changes call and stores nothing', async (_, fault) => {
    const { store, engine } = await connect();
    service.addFault({ method: 'GET', path: '/api/v1/time/entries', ...fault });
    await expect(engine().syncRound()).rejects.toThrow();
    expect(store.cursor).toBeNull();
    expect(store.rows.size).toBe(0);
  });
});
