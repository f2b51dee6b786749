import { describe, expect, it } from 'vitest';
import type { Entry } from '../native/types';
import { makeApi } from './api';
import { SyncEngine, type SyncResult } from './engine';
import { MemoryStore } from './testing/memoryStore';
import { scriptedFetch, type Reply, type SeenRequest } from './testing/scriptedFetch';

const NOW = 1_800_000_000;

function setup(handler: (r: SeenRequest) => Reply | Promise<Reply>, options: { now?: () => number; token?: () => Promise<string> } = {}) {
  const store = new MemoryStore();
  const { fetch, seen } = scriptedFetch(handler);
  const now = options.now ?? (() => NOW);
  const api = makeApi({ origin: 'https://svc.test', fetch, token: options.token ?? (async () => 'TOKEN') });
  const engine = new SyncEngine({ store, api, now });
  return { store, seen, engine };
}

const emptyPull: Reply = { status: 200, body: { data: [], has_more: false, next_cursor: null } };
const picker: Reply = { status: 200, body: { projects: [], parallel_timers: false } };

/** Answers pull and picker calls as empty and everything else with `push`. */
function service(push: (r: SeenRequest) => Reply) {
  return (r: SeenRequest): Reply => {
    if (r.method === 'GET' && r.path.startsWith('/api/v1/time/entries?')) return emptyPull;
    if (r.path === '/api/v1/time/picker') return picker;
    return push(r);
  };
}

let counter = 0;
const created = (r: SeenRequest): Reply => ({ status: 201, body: { id: `S-${(r.body as { client_ref: string }).client_ref}`, updated_at: NOW + ++counter } });

async function saved(store: MemoryStore, entries: Entry[]) {
  for (const e of entries) await store.entrySave(e);
}

const manual = (id: string, extra: Partial<Entry> = {}): Entry => ({ id, project_id: 'P1', spent_on: '2027-01-15', seconds: 600, ...extra });
const running = (id: string, extra: Partial<Entry> = {}) => manual(id, { seconds: 0, started_at: NOW - 100, ended_at: null, ...extra });
const finished = (id: string, extra: Partial<Entry> = {}) => manual(id, { started_at: NOW - 700, ended_at: NOW - 100, ...extra });
const pushCalls = (seen: SeenRequest[]) =>
  seen.filter((r) => !r.path.startsWith('/api/v1/time/entries?') && r.path !== '/api/v1/time/picker').map((r) => `${r.method} ${r.path}`);

describe('pushing the outbox', () => {
  it('pushes the first 50 by id with running entries last, and the rest in the next pass', async () => {
    const { store, seen, engine } = setup(service(created));
    const ids = Array.from({ length: 60 }, (_, i) => `E${String(i).padStart(2, '0')}`);
    await saved(store, ids.map((id, i) => (i === 3 ? running(id) : manual(id))));
    const first = await engine.syncRound();
    expect(first.pushed).toBe(50);
    const order = seen.filter((r) => r.method === 'POST').map((r) => (r.body as { client_ref: string }).client_ref);
    expect(order).toEqual([...ids.slice(0, 50).filter((id) => id !== 'E03'), 'E03']);
    expect(seen.find((r) => r.body && (r.body as { client_ref: string }).client_ref === 'E03')?.path).toBe('/api/v1/time/timer/start');
    expect((await store.entriesOutbox(-1)).map((e) => e.id)).toEqual(ids.slice(50));
    expect((await engine.syncRound()).pushed).toBe(10);
    expect(await store.entriesOutbox(-1)).toEqual([]);
  });

  it('creates with the payload, the bearer token and the entry id as idempotency key', async () => {
    const { store, seen, engine } = setup(service(created));
    await saved(store, [manual('E1', { activity_id: 'A1', notes: 'Notes', billable: 0, parallel: 1 })]);
    await engine.syncRound();
    const create = seen.find((r) => r.method === 'POST')!;
    expect(create).toEqual({
      method: 'POST',
      path: '/api/v1/time/entries',
      headers: { authorization: 'Bearer TOKEN', 'content-type': 'application/json', 'idempotency-key': 'E1' },
      body: {
        project_id: 'P1',
        activity_id: 'A1',
        task_id: null,
        ticket_id: null,
        spent_on: '2027-01-15',
        seconds: 600,
        notes: 'Notes',
        billable: false,
        source: 'desktop',
        client_ref: 'E1',
        parallel: true,
      },
    });
    expect(Object.keys(create.body as object)).toEqual(['project_id', 'activity_id', 'task_id', 'ticket_id', 'spent_on', 'seconds', 'notes', 'billable', 'source', 'client_ref', 'parallel']);
    expect(seen.filter((r) => r.method === 'GET').every((r) => Object.keys(r.headers).join() === 'authorization')).toBe(true);
    expect(store.get('E1')).toMatchObject({ server_id: 'S-E1', dirty: 0, conflict: null });
  });

  it.each([
    ['a timer started 25 minutes before its first push', running('E1', { started_at: NOW - 1500 }), 'POST /api/v1/time/timer/start', 1500],
    ['a timer resumed from 30 minutes, 25 minutes ago', running('E1', { server_id: 'S1', seconds: 1800, started_at: NOW - 3300 }), 'PATCH /api/v1/time/entries/S1', 3300],
    ['a finished entry', finished('E1', { server_id: 'S1', seconds: 600 }), 'PATCH /api/v1/time/entries/S1', 600],
  ])('sends %s with the seconds it has run so far', async (_, entry, call, seconds) => {
    const { store, seen, engine } = setup(service((r) => (r.method === 'POST' && !r.path.includes('/S1/') ? created(r) : { status: 200, body: { entries: [] } })));
    await store.entrySave(entry);
    if (entry.server_id) await store.entrySynced(entry.id, entry.server_id, 0, -1);
    await engine.syncRound();
    expect(seen.find((r) => `${r.method} ${r.path}` === call)?.body).toMatchObject({ seconds });
  });

  // Each case: the local entry, how the service answers the calls, the calls made, and the outcome.
  const table: {
    name: string;
    entry: Entry;
    answer: (r: SeenRequest) => Reply;
    calls: string[];
    conflict: string | null;
  }[] = [
    {
      name: 'a stopped entry whose server copy still runs is stopped before the update',
      entry: finished('E1', { server_id: 'S1' }),
      answer: (r) => (r.method === 'GET' ? { status: 200, body: { entries: [{ id: 'S1' }] } } : { status: 200, body: { updated_at: NOW } }),
      calls: ['GET /api/v1/time/timer', 'POST /api/v1/time/timer/stop', 'PATCH /api/v1/time/entries/S1'],
      conflict: null,
    },
    {
      name: 'a stopped entry whose server copy no longer runs only gets the update',
      entry: finished('E1', { server_id: 'S1' }),
      answer: (r) => (r.method === 'GET' ? { status: 200, body: { entry: { id: 'S9' } } } : { status: 200, body: {} }),
      calls: ['GET /api/v1/time/timer', 'PATCH /api/v1/time/entries/S1'],
      conflict: null,
    },
    {
      name: 'a manual entry with a server id goes straight to the update',
      entry: manual('E1', { server_id: 'S1' }),
      answer: () => ({ status: 200, body: { updated_at: NOW } }),
      calls: ['PATCH /api/v1/time/entries/S1'],
      conflict: null,
    },
    {
      name: 'a running entry with a server id is restarted, then updated',
      entry: running('E1', { server_id: 'S1' }),
      answer: () => ({ status: 200, body: {} }),
      calls: ['POST /api/v1/time/entries/S1/restart', 'PATCH /api/v1/time/entries/S1'],
      conflict: null,
    },
    {
      name: 'a restart refused with the not-today type keeps the service’s explanation',
      entry: running('E1', { server_id: 'S1' }),
      answer: () => ({ status: 409, body: { type: 'https://svc.test/problems/not_today', detail: 'Only entries of today can be restarted.' } }),
      calls: ['POST /api/v1/time/entries/S1/restart'],
      conflict: 'Only entries of today can be restarted.',
    },
    {
      name: 'a restart refused with another 409 is stopped as taken',
      entry: running('E1', { server_id: 'S1' }),
      answer: () => ({ status: 409, body: { type: 'https://svc.test/problems/timer_running', detail: 'Busy' } }),
      calls: ['POST /api/v1/time/entries/S1/restart'],
      conflict: 'timer_taken',
    },
    {
      name: 'a new timer refused with 409 is stopped as taken',
      entry: running('E1'),
      answer: () => ({ status: 409, body: { detail: 'A timer is already running.' } }),
      calls: ['POST /api/v1/time/timer/start'],
      conflict: 'timer_taken',
    },
    {
      name: 'a 409 on creating a finished entry is an ordinary refusal',
      entry: manual('E1'),
      answer: () => ({ status: 409, body: { detail: 'Locked week.' } }),
      calls: ['POST /api/v1/time/entries'],
      conflict: 'Locked week.',
    },
    {
      name: 'a refusal without a readable detail reads as its status',
      entry: manual('E1'),
      answer: () => ({ status: 422, raw: '<html>Unprocessable</html>' }),
      calls: ['POST /api/v1/time/entries'],
      conflict: 'HTTP 422',
    },
    {
      name: 'a refusal whose detail is not a text reads as its status',
      entry: manual('E1', { server_id: 'S1' }),
      answer: () => ({ status: 404, body: { detail: { html: '<b>gone</b>' } } }),
      calls: ['PATCH /api/v1/time/entries/S1'],
      conflict: 'HTTP 404',
    },
    {
      name: 'a refused running-timers call is recorded as the refusal',
      entry: finished('E1', { server_id: 'S1' }),
      answer: () => ({ status: 403, body: { detail: 'No access.' } }),
      calls: ['GET /api/v1/time/timer'],
      conflict: 'No access.',
    },
    {
      name: 'an entry created and deleted before any pass is created, then deleted',
      entry: manual('E1', { deleted: 1 }),
      answer: (r) => (r.method === 'POST' ? created(r) : { status: 204 }),
      calls: ['POST /api/v1/time/entries', 'DELETE /api/v1/time/entries/S-E1'],
      conflict: null,
    },
    {
      name: 'a create answered with an older, still running copy (a replayed key) is stopped and updated',
      entry: finished('E1'),
      answer: (r) =>
        r.method === 'POST' && r.path === '/api/v1/time/entries'
          ? { status: 201, body: { id: 'S1', started_at: NOW - 700, ended_at: null, seconds: 0, updated_at: NOW } }
          : r.method === 'GET'
            ? { status: 200, body: { entries: [{ id: 'S1' }] } }
            : { status: 200, body: {} },
      calls: ['POST /api/v1/time/entries', 'GET /api/v1/time/timer', 'POST /api/v1/time/timer/stop', 'PATCH /api/v1/time/entries/S1'],
      conflict: null,
    },
    {
      name: 'a create answered with other notes than were sent is updated',
      entry: manual('E1', { notes: 'new' }),
      answer: (r) => (r.method === 'POST' ? { status: 201, body: { id: 'S1', notes: 'old', updated_at: NOW } } : { status: 200, body: {} }),
      calls: ['POST /api/v1/time/entries', 'PATCH /api/v1/time/entries/S1'],
      conflict: null,
    },
    {
      name: 'a server id is written into the path as one segment',
      entry: manual('E1', { server_id: '../picker?x=1' }),
      answer: () => ({ status: 200, body: {} }),
      calls: ['PATCH /api/v1/time/entries/..%2Fpicker%3Fx%3D1'],
      conflict: null,
    },
  ];

  it.each(table)('$name', async ({ entry, answer, calls, conflict }) => {
    const { store, seen, engine } = setup(service(answer));
    await store.entrySave(entry);
    if (entry.server_id) await store.entrySynced(entry.id, entry.server_id, 0, -1);
    const result = await engine.syncRound();
    expect(pushCalls(seen)).toEqual(calls);
    const row = store.get(entry.id)!;
    expect(row.conflict).toBe(conflict);
    expect(row.dirty).toBe(0);
    expect(result.conflicts).toBe(conflict === null ? 0 : 1);
    if (conflict !== null) expect(result.conflicted).toEqual([expect.objectContaining({ id: entry.id, dirty: 0, conflict })]);
    if (conflict === 'timer_taken') expect(row).toMatchObject({ ended_at: NOW, seconds: 100, updated_at: NOW });
    if (conflict === null) expect(row.server_id).toBeTruthy();
    expect(await store.entriesOutbox()).toEqual([]);
  });

  it('keeps a change made during the push in the outbox', async () => {
    let store!: MemoryStore;
    const ctx = setup(
      service((r) => {
        if (r.method !== 'POST') return { status: 200, body: {} };
        void store.entrySave(manual('E1', { notes: 'edited meanwhile' }));
        return created(r);
      }),
    );
    store = ctx.store;
    await store.entrySave(manual('E1'));
    await ctx.engine.syncRound();
    expect(store.get('E1')).toMatchObject({ server_id: 'S-E1', dirty: 1, notes: 'edited meanwhile' });
    await ctx.engine.syncRound();
    expect(pushCalls(ctx.seen).at(-1)).toBe('PATCH /api/v1/time/entries/S-E1');
    expect(store.get('E1')!.dirty).toBe(0);
  });

  it('holds the autotracker’s overlap entry back until parallel timers are allowed', async () => {
    const { store, seen, engine } = setup(service(created));
    await saved(store, [running('E1'), manual('E2')]);
    store.settings.set('autotracker_overlap_id', 'E1');
    await engine.syncRound();
    expect(pushCalls(seen)).toEqual(['POST /api/v1/time/entries']);
    store.settings.set('account_parallel_timers', '1');
    store.settings.set('multiple_timers', '1');
    await engine.syncRound();
    expect(pushCalls(seen).at(-1)).toBe('POST /api/v1/time/timer/start');
  });
});

describe('offline and failed passes', () => {
  it.each([401, 429, 503, 'drop'] as const)('%s on the third push ends the pass as offline after two were recorded', async (fault) => {
    let creates = 0;
    const { store, seen, engine } = setup(
      service((r) => (++creates === 3 ? (fault === 'drop' ? 'drop' : { status: fault, body: {} }) : created(r))),
    );
    await saved(store, ['E1', 'E2', 'E3', 'E4'].map((id) => manual(id)));
    const result = await engine.syncRound();
    expect(result).toMatchObject({ pushed: 2, offline: true, conflicts: 0 });
    expect((await store.entriesOutbox()).map((e) => e.id)).toEqual(['E3', 'E4']);
    expect(seen.some((r) => r.path.startsWith('/api/v1/time/entries?'))).toBe(false);
  });

  it('ends as offline when the service takes longer than the time limit', async () => {
    const store = new MemoryStore();
    const hanging = (_: string, init: RequestInit) =>
      new Promise<Response>((_resolve, reject) => init.signal!.addEventListener('abort', () => reject(init.signal!.reason)));
    const engine = new SyncEngine({ store, now: () => NOW, api: makeApi({ origin: 'https://svc.test', fetch: hanging, token: async () => 'T', timeoutMs: 20 }) });
    await store.entrySave(manual('E1'));
    expect(await engine.syncRound()).toMatchObject({ offline: true, pushed: 0 });
    expect(store.get('E1')!.dirty).toBe(1);
  });

  it('fails the pass when the access token cannot be obtained', async () => {
    const { store, engine } = setup(service(created), { token: async () => Promise.reject('Not signed in.') });
    await store.entrySave(manual('E1'));
    await expect(engine.syncRound()).rejects.toBe('Not signed in.');
  });

  it.each([
    ['a create answered with text', () => ({ status: 201, raw: 'created!' })],
    ['a create answered without an id', () => ({ status: 201, body: { updated_at: NOW } })],
    ['a create answered with an id of the wrong type', () => ({ status: 201, body: { id: 7 } })],
    ['an update time that is not a number', () => ({ status: 201, body: { id: 'S1', updated_at: 'soon' } })],
    ['a body over the size limit', () => ({ status: 201, raw: JSON.stringify({ id: 'S1', pad: 'x'.repeat(9 * 1024 * 1024) }) })],
  ] as const)('fails the pass on %s and keeps the entry unsent', async (_, answer) => {
    const { store, engine } = setup(service(answer as () => Reply));
    await store.entrySave(manual('E1'));
    await expect(engine.syncRound()).rejects.toThrow();
    expect(store.get('E1')).toMatchObject({ dirty: 1, server_id: null });
  });

  it('fails the pass when a store command fails', async () => {
    const { store, engine } = setup(service(created));
    store.failWith = 'The local store is unavailable.';
    await expect(engine.syncRound()).rejects.toBe('The local store is unavailable.');
  });
});

describe('pulling changes', () => {
  const serverEntry = (id: string, updated: number, extra: Record<string, unknown> = {}) => ({
    id,
    client_ref: null,
    user_id: 'U1',
    project_id: 'P1',
    activity_id: null,
    task_id: null,
    ticket_id: null,
    spent_on: '2027-01-15',
    seconds: 60,
    notes: '',
    billable: true,
    started_at: null,
    ended_at: null,
    parallel: false,
    locked_at: null,
    invoice_line_id: null,
    approval_state: null,
    updated_at: updated,
    deleted: false,
    ...extra,
  });

  function pages(list: Record<string, unknown>[][]) {
    return (r: SeenRequest): Reply => {
      if (r.path === '/api/v1/time/picker') return picker;
      const cursor = new URL(`https://x${r.path}`).searchParams.get('cursor');
      const index = cursor === null ? 0 : Number(cursor);
      const more = index + 1 < list.length;
      return { status: 200, body: { data: list[index], has_more: more, next_cursor: more ? String(index + 1) : '' } };
    };
  }

  it('follows the cursor while there is more and stores the newest update time, skipped rows included', async () => {
    const { store, seen, engine } = setup(
      pages([
        [serverEntry('S1', 100), serverEntry('S2', 300, { client_ref: 'E2' })],
        [serverEntry('S3', 200, { deleted: true })],
        [serverEntry('S4', 150, { spent_on: '2027-01-16', locked_at: '2027-01-17T00:00:00Z' })],
      ]),
    );
    store.cursor = '50';
    await store.entrySave(manual('E2', { notes: 'refused' }));
    await store.entryConflict('E2', 'Locked week.');
    const pulled = await engine.pullEntries();
    expect(seen.map((r) => r.path)).toEqual([
      '/api/v1/time/entries?user_id=me&updated_since=50&include_deleted=1&limit=100',
      '/api/v1/time/entries?user_id=me&updated_since=50&include_deleted=1&limit=100&cursor=1',
      '/api/v1/time/entries?user_id=me&updated_since=50&include_deleted=1&limit=100&cursor=2',
    ]);
    expect(pulled).toBe(3);
    expect(store.cursor).toBe('300');
    expect(store.get('E2')).toMatchObject({ notes: 'refused', conflict: 'Locked week.' });
    expect(store.get('S1')).toMatchObject({ server_id: 'S1', user_id: 'U1', billable: 1, parallel: 0, locked: 0, dirty: 0 });
    expect(store.get('S3')).toMatchObject({ deleted: 1, project_id: '', spent_on: '', seconds: 0, updated_at: 200 });
    expect(store.get('S4')!.locked).toBe(1);
  });

  it('stops on an empty cursor and leaves the position alone when nothing is newer', async () => {
    const { store, seen, engine } = setup(() => ({ status: 200, body: { data: [serverEntry('S1', 40)], has_more: true, next_cursor: '' } }));
    store.cursor = '50';
    await engine.pullEntries();
    expect(seen).toHaveLength(1);
    expect(store.cursor).toBe('50');
  });

  it('reads a damaged position as 0 and never overwrites unsent rows', async () => {
    const { store, seen, engine } = setup(() => ({
      status: 200,
      body: { data: [serverEntry('S1', 10, { client_ref: 'E1', notes: 'theirs' }), serverEntry('S2', 11, { client_ref: 'E2', deleted: true })] },
    }));
    store.cursor = 'garbage';
    await saved(store, [manual('E1', { notes: 'mine' }), manual('E2', { notes: 'kept' })]);
    expect(await engine.pullEntries()).toBe(0);
    expect(seen[0].path).toContain('updated_since=0&');
    expect(store.get('E1')!.notes).toBe('mine');
    expect(store.get('E2')).toMatchObject({ notes: 'kept', deleted: 0 });
  });

  it.each([
    ['a refused changes call', { status: 400, body: { detail: 'Bad cursor.' } }, 'offline'],
    ['changes that are not JSON', { status: 200, raw: '<html>' }, 'fails'],
    ['data that is not a list', { status: 200, body: { data: { id: 'S1' } } }, 'fails'],
    ['an entry with seconds as text', { status: 200, body: { data: [serverEntry('S1', 5, { seconds: '60' })] } }, 'fails'],
    ['an entry without its day', { status: 200, body: { data: [serverEntry('S1', 5, { spent_on: null })] } }, 'fails'],
  ] as const)('%s: the pass %s and the position stays', async (_, reply, outcome) => {
    const { store, engine } = setup(() => reply as Reply);
    store.cursor = '7';
    if (outcome === 'offline') expect(await engine.syncRound()).toMatchObject({ offline: true });
    else await expect(engine.syncRound()).rejects.toThrow();
    expect(store.cursor).toBe('7');
  });
});

describe('picker refresh', () => {
  const full = {
    projects: [
      { id: 'P1', name: 'Website', company: 'Acme' },
      { id: 'P2', name: 'Internal' },
    ],
    inactive_projects: [{ id: 'P9', name: 'Old', company: null }],
    activities: [{ id: 'A1', name: 'Design', code: 'DES' }],
    activities_by_project: { P1: [{ id: 'A1', name: 'Design' }] },
    tasks: [{ id: 'T1', title: 'Landing', number: 12 }],
    tickets: [{ id: 'K1', subject: 'Login', number: 7 }],
    parallel_timers: true,
  };

  it('fills every kind, and a later answer without tasks empties that kind', async () => {
    let answer: Record<string, unknown> = full;
    let clock = NOW;
    const { store, seen, engine } = setup(() => ({ status: 200, body: answer }), { now: () => clock });
    await engine.refreshPicker(false);
    expect(Object.fromEntries(store.cache)).toEqual({
      project: [
        { id: 'P1', label: 'Website', sub: 'Acme' },
        { id: 'P2', label: 'Internal', sub: '' },
      ],
      inactive_project: [{ id: 'P9', label: 'Old', sub: '' }],
      activity: [{ id: 'A1', label: 'Design', sub: 'DES' }],
      project_activity: [{ id: 'P1:A1', label: 'Design', sub: 'P1' }],
      task: [{ id: 'T1', label: 'Landing', sub: '#12' }],
      ticket: [{ id: 'K1', label: 'Login', sub: '#7' }],
    });
    expect(store.settings.get('account_parallel_timers')).toBe('1');

    answer = { projects: full.projects };
    clock += 899;
    await engine.refreshPicker(false);
    expect(seen).toHaveLength(1);
    clock += 1;
    await engine.refreshPicker(false);
    expect(seen).toHaveLength(2);
    expect(store.cache.get('task')).toEqual([]);
    expect(store.settings.get('account_parallel_timers')).toBe('0');
    expect(await engine.refreshPickerNow()).toBe(true);
    expect(seen).toHaveLength(3);
  });

  it('changes no kind when the answer is unreadable, and answers false when offline', async () => {
    let reply: Reply = { status: 200, body: { ...full, tickets: [{ id: 'K1' }] } };
    const { store, engine } = setup(() => reply);
    await expect(engine.refreshPickerNow()).rejects.toThrow();
    expect(store.cache.size).toBe(0);
    reply = { status: 503 };
    expect(await engine.refreshPickerNow()).toBe(false);
  });
});

describe('single flight', () => {
  it('queues one follow-up for every request made while a pass runs', async () => {
    const gates: (() => void)[] = [];
    const { engine } = setup((r) =>
      r.path === '/api/v1/time/picker' ? picker : new Promise<Reply>((resolve) => gates.push(() => resolve(emptyPull))),
    );
    const pulls = () => gates.length;
    const first = engine.requestSync();
    const second = engine.requestSync();
    const third = engine.requestSync();
    expect(second).toBe(third);
    await until(() => pulls() === 1);
    gates[0]();
    const firstResult = await first;
    await until(() => pulls() === 2);
    // The follow-up pass runs now; a request made meanwhile queues another one.
    const fourth = engine.requestSync();
    expect(fourth).not.toBe(second);
    gates[1]();
    const [r2, r3] = await Promise.all([second, third]);
    expect(r2).toBe(r3);
    expect(r2).not.toBe(firstResult);
    await until(() => pulls() === 3);
    gates[2]();
    await fourth;
    expect(pulls()).toBe(3);
  });

  it('runs the follow-up even when the running pass failed', async () => {
    let fail = true;
    const { engine } = setup(() => (fail ? { status: 200, raw: 'not json' } : emptyPull));
    const first = engine.requestSync();
    const second = engine.requestSync();
    fail = true;
    await expect(first).rejects.toThrow();
    fail = false;
    await expect(second).resolves.toMatchObject({ offline: false } satisfies Partial<SyncResult>);
  });
});

async function until(condition: () => boolean) {
  for (let i = 0; i < 100 && !condition(); i++) await new Promise((r) => setTimeout(r, 0));
  expect(condition()).toBe(true);
}
