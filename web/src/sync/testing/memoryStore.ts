// The store's entry bookkeeping and picker cache in memory, with the same rules as the native
// store: saves mark rows unsent and raise the revision, acknowledgements check it, pulled copies
// never overwrite unsent rows. For tests of the synchronisation without a native side.
import type { CacheKind, CacheRow, Entry } from '../../native/types';
import type { SyncStore } from '../engine';

export const defaults: Omit<Required<Entry>, 'id' | 'project_id' | 'spent_on'> = {
  server_id: null,
  user_id: '',
  activity_id: null,
  task_id: null,
  ticket_id: null,
  seconds: 0,
  notes: '',
  billable: 1,
  started_at: null,
  ended_at: null,
  parallel: 0,
  locked: 0,
  dirty: 1,
  conflict: null,
  updated_at: 0,
  deleted: 0,
  rev: 0,
};

type Row = Required<Entry>;

export class MemoryStore implements SyncStore {
  readonly rows = new Map<string, Row>();
  readonly cache = new Map<CacheKind, CacheRow[]>();
  readonly settings = new Map<string, string>();
  cursor: string | null = null;
  /** When set, every store call rejects with this text. */
  failWith: string | null = null;

  private check() {
    if (this.failWith !== null) return Promise.reject(this.failWith);
    return Promise.resolve();
  }

  private sorted(filter: (r: Row) => boolean): Entry[] {
    return [...this.rows.values()].filter(filter).sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0)).map((r) => ({ ...r }));
  }

  async entrySave(entry: Entry): Promise<null> {
    await this.check();
    const input = { ...defaults, ...defined(entry) } as Row;
    const runningPrimary = input.started_at !== null && input.ended_at === null && input.parallel === 0 && input.deleted === 0;
    if (runningPrimary) {
      for (const other of this.rows.values()) {
        if (other.id !== input.id && other.user_id === input.user_id && other.started_at !== null && other.ended_at === null && other.parallel === 0 && other.deleted === 0) {
          throw 'UNIQUE constraint failed: entries.user_id';
        }
      }
    }
    const old = this.rows.get(entry.id);
    if (old) {
      this.rows.set(entry.id, { ...input, server_id: old.server_id, user_id: old.user_id, locked: old.locked, dirty: 1, conflict: null, rev: old.rev + 1 });
    } else {
      this.rows.set(entry.id, { ...input, dirty: 1, conflict: null, rev: 0 });
    }
    return null;
  }

  async entryApplyServer(entry: Entry): Promise<boolean> {
    await this.check();
    const old = this.rows.get(entry.id);
    if (old && old.dirty === 1) return false;
    const input = { ...defaults, ...defined(entry) } as Row;
    this.rows.set(entry.id, {
      ...input,
      user_id: old ? old.user_id : input.user_id,
      rev: old ? old.rev : 0,
      dirty: 0,
      conflict: null,
    });
    return true;
  }

  async entriesForDay(spentOn: string): Promise<Entry[]> {
    await this.check();
    return this.sorted((r) => r.spent_on === spentOn && r.deleted === 0);
  }

  async entriesOutbox(limit = 50): Promise<Entry[]> {
    await this.check();
    const all = this.sorted((r) => r.dirty === 1);
    return limit < 0 ? all : all.slice(0, limit);
  }

  async entriesConflicted(): Promise<Entry[]> {
    await this.check();
    return this.sorted((r) => r.conflict !== null && r.deleted === 0);
  }

  async entrySynced(id: string, serverId: string, updatedAt: number, rev: number): Promise<null> {
    await this.check();
    const row = this.rows.get(id);
    if (!row) return null;
    row.server_id = serverId;
    if (row.rev === rev) Object.assign(row, { dirty: 0, conflict: null, updated_at: updatedAt });
    return null;
  }

  async entryConflict(id: string, message: string): Promise<null> {
    await this.check();
    const row = this.rows.get(id);
    if (row) Object.assign(row, { dirty: 0, conflict: message });
    return null;
  }

  async syncCursor(): Promise<string | null> {
    await this.check();
    return this.cursor;
  }

  async setSyncCursor(value: string): Promise<null> {
    await this.check();
    this.cursor = value;
    return null;
  }

  async cachePut(kind: CacheKind, rows: CacheRow[]): Promise<null> {
    await this.check();
    this.cache.set(kind, rows.map((r) => ({ ...r })));
    return null;
  }

  async cacheGet(kind: CacheKind): Promise<CacheRow[]> {
    await this.check();
    return [...(this.cache.get(kind) ?? [])].sort((a, b) => (a.label < b.label ? -1 : 1));
  }

  async setAccountAllowsParallel(on: boolean): Promise<null> {
    this.settings.set('account_parallel_timers', on ? '1' : '0');
    return null;
  }

  async parallelAllowed(): Promise<boolean> {
    return this.settings.get('account_parallel_timers') === '1' && this.settings.get('multiple_timers') === '1';
  }

  async readOverlapId(): Promise<string | null> {
    return this.settings.get('autotracker_overlap_id') || null;
  }

  get(id: string): Row | undefined {
    const row = this.rows.get(id);
    return row && { ...row };
  }
}

function defined(entry: Entry): Partial<Entry> {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(entry)) if (value !== undefined) out[key] = value;
  return out as Partial<Entry>;
}
