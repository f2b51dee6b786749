// @vitest-environment node
// A randomised run of what a user does (saves, edits, deletes, timers, passes, page restarts)
// against the loopback service while it drops answers after applying pushes, fails, throttles,
// hangs and refuses. Afterwards every change is on the service once, nothing is duplicated or
// lost, and every refusal is listed.
import { afterEach, expect, it } from 'vitest';
import { startFakeService, type FakeService, type FaultRule } from '../../../tests/fake-service/server.mjs';
import type { Entry } from '../native/types';
import { isRunning } from '../util/entry';
import { makeApi } from './api';
import { SyncEngine } from './engine';
import { discardConflict, sendAgain } from './status';
import { MemoryStore } from './testing/memoryStore';

const SEQUENCES = 30;
const OPERATIONS = 60;
const TODAY = '2027-01-15';
const YESTERDAY = '2027-01-14';

/** A small seeded generator, so a failing sequence can be run again by its seed. */
function generator(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    below: (n: number) => Math.floor(next() * n),
    chance: (p: number) => next() < p,
    pick: <T>(items: T[]): T | undefined => (items.length ? items[Math.floor(next() * items.length)] : undefined),
  };
}

function faultFor(random: ReturnType<typeof generator>, refusals: number): FaultRule {
  const pushes = ['POST', 'PATCH', 'DELETE'];
  const choices: (() => FaultRule)[] = [
    () => ({ method: random.pick(pushes), action: 'drop-after' }),
    () => ({ action: 'status', status: random.pick([500, 502, 503]) }),
    () => ({ action: 'status', status: 429 }),
    () => ({ action: 'status', status: 401 }),
    () => ({ action: 'drop' }),
    () => ({ action: 'hang' }),
    // A create that the client gave up on and the service carries out later.
    () => ({ method: 'POST', path: '/api/v1/time/entries', action: 'delay', delayMs: 250 }),
    () => ({ method: random.pick(['POST', 'PATCH']), action: 'status', status: random.pick([409, 422]), detail: `Refusal ${refusals}.` }),
    () => ({ method: 'GET', path: '/api/v1/time/entries', action: 'body', status: 200, body: '<html>maintenance</html>' }),
  ];
  return random.pick(choices)!();
}

interface Tally {
  operations: number;
  passes: number;
  offline: number;
  failed: number;
  faults: number;
  restarts: number;
  refusals: number;
}

let service: FakeService | null = null;
afterEach(() => service?.close());

async function runSequence(seed: number, tally: Tally) {
  const random = generator(seed);
  let clock = 1_800_000_000;
  service = await startFakeService({ clock: () => clock, today: () => TODAY, tokenLifetime: 30 * 86400 });
  const token = service.grant().access_token;
  const store = new MemoryStore();
  const page = () =>
    new SyncEngine({
      store,
      now: () => clock,
      api: makeApi({ origin: service!.origin, fetch: (i, init) => fetch(i, init), token: async () => token, timeoutMs: 120 }),
    });
  let engine = page();
  /** What the user last saved for each entry. */
  const saved = new Map<string, Entry>();
  /** Entries refused and not touched since. */
  const refused = new Set<string>();
  let next = 0;

  const save = async (entry: Entry) => {
    await store.entrySave(entry);
    saved.set(entry.id, entry);
    refused.delete(entry.id);
  };
  const live = () => [...store.rows.values()].filter((r) => r.deleted === 0);
  const primary = () => live().find((r) => isRunning(r) && r.parallel === 0);

  for (let op = 0; op < OPERATIONS; op++) {
    tally.operations++;
    clock += 1 + random.below(120);
    const roll = random.below(100);
    const any = random.pick(live());
    if (roll < 18) {
      const id = `E${seed}-${String(next++).padStart(3, '0')}`;
      await save({ id, project_id: random.pick(['P1', 'P2', 'P3'])!, spent_on: random.chance(0.8) ? TODAY : YESTERDAY, seconds: 60 * (1 + random.below(240)), notes: `note ${op}` });
    } else if (roll < 30 && any) {
      const seconds = isRunning(any) ? any.seconds : 60 * (1 + random.below(240));
      await save({ ...any, notes: `edited ${op}`, seconds });
    } else if (roll < 36 && any) {
      await save({ ...any, deleted: 1, updated_at: clock });
    } else if (roll < 46 && !primary()) {
      const resumable = live().filter((r) => !isRunning(r) && r.spent_on === TODAY && r.conflict === null && r.started_at !== null);
      const again = random.chance(0.3) ? random.pick(resumable) : undefined;
      if (again) await save({ ...again, started_at: clock, ended_at: null });
      else await save({ id: `E${seed}-${String(next++).padStart(3, '0')}`, project_id: 'P1', spent_on: TODAY, seconds: 0, notes: `timer ${op}`, started_at: clock, ended_at: null });
    } else if (roll < 56 && primary()) {
      const running = primary()!;
      await save({ ...running, ended_at: clock, seconds: (running.seconds ?? 0) + (clock - running.started_at!) });
    } else if (roll < 60) {
      engine = page();
      tally.restarts++;
    } else if (roll < 64) {
      const conflict = random.pick(await store.entriesConflicted());
      if (conflict && random.chance(0.5)) {
        await sendAgain(store, conflict);
        saved.set(conflict.id, { ...conflict });
        refused.delete(conflict.id);
      } else if (conflict) {
        await discardConflict(store, conflict);
        saved.set(conflict.id, conflict.server_id ? { ...conflict } : { ...conflict, deleted: 1 });
        refused.delete(conflict.id);
      }
    } else {
      const faults = random.below(3);
      for (let f = 0; f < faults; f++) service.addFault(faultFor(random, tally.refusals + f));
      tally.faults += faults;
      tally.passes++;
      try {
        const result = await engine.requestSync();
        if (result.offline) tally.offline++;
        for (const entry of result.conflicted) {
          refused.add(entry.id);
          tally.refusals++;
        }
      } catch {
        tally.failed++;
      }
      service.clearFaults();
    }
  }

  // The connection comes back: late requests land, then passes run until the outbox is empty.
  service.clearFaults();
  await new Promise((r) => setTimeout(r, 300));
  for (let i = 0; i < 5 && (await store.entriesOutbox(-1)).length > 0; i++) {
    const result = await engine.requestSync();
    for (const entry of result.conflicted) refused.add(entry.id);
  }
  const left = await store.entriesOutbox(-1);
  expect(left).toEqual([]);

  const held = service.list();
  const refs = held.map((e) => e.client_ref);
  expect(new Set(refs).size, `seed ${seed}: duplicates on the service`).toBe(refs.length);
  const listed = new Set((await store.entriesConflicted()).map((e) => e.id));
  for (const id of refused) {
    const row = store.get(id)!;
    expect(row.conflict, `seed ${seed}: refusal of ${id} was lost`).not.toBeNull();
    if (row.deleted === 0) expect(listed.has(id), `seed ${seed}: refusal of ${id} is not listed`).toBe(true);
  }
  for (const [id, last] of saved) {
    const row = store.get(id)!;
    const label = `seed ${seed}, entry ${id}`;
    expect(row.deleted, `${label}: local deletion lost`).toBe(last.deleted ?? 0);
    // A deletion comes back from the service as a tombstone; everything else keeps its content.
    if (row.deleted === 0) expect([row.notes, row.project_id], `${label}: local change lost`).toEqual([last.notes, last.project_id]);
    if (row.conflict !== null) continue;
    const copies = held.filter((e) => e.client_ref === id && !e.deleted);
    if (row.deleted === 1) {
      expect(copies, `${label}: deleted here but alive on the service`).toEqual([]);
      continue;
    }
    expect(copies, `${label}: not on the service exactly once`).toHaveLength(1);
    const copy = copies[0];
    expect(
      [copy.project_id, copy.spent_on, copy.notes, copy.ended_at === null && copy.started_at !== null],
      `${label}: the service holds another version`,
    ).toEqual([row.project_id, row.spent_on, row.notes, isRunning(row)]);
    if (!isRunning(row)) expect(copy.seconds, `${label}: seconds differ`).toBe(row.seconds);
  }
  await service.close();
  service = null;
}

it('keeps every change through lost answers, outages, throttling, time-outs and refusals', { timeout: 240_000 }, async () => {
  const tally: Tally = { operations: 0, passes: 0, offline: 0, failed: 0, faults: 0, restarts: 0, refusals: 0 };
  for (let seed = 1; seed <= SEQUENCES; seed++) await runSequence(seed, tally);
  console.log(`fault run: ${SEQUENCES} sequences, ${JSON.stringify(tally)}`);
});
