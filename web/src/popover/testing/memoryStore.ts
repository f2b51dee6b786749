// A store for tests that answers the entry and settings commands as the native store does,
// including the refusal of a second running primary entry.
import { FakeBridge } from '../../native/testing/fakeBridge';
import type { Entry } from '../../native/types';
import { defaults } from '../../sync/testing/memoryStore';

const runningPrimary = (e: Entry) => e.started_at != null && e.ended_at == null && e.deleted === 0 && e.parallel === 0;
const byId = (a: Entry, b: Entry) => (a.id < b.id ? -1 : 1);

export class MemoryStore {
  readonly rows = new Map<string, Entry>();
  readonly settings = new Map<string, string>();
  readonly bridge = new FakeBridge();
  /** The order of writes and passes, to check that every write comes before its pass. */
  readonly log: string[] = [];

  constructor() {
    const b = this.bridge;
    b.on('entry_save', ({ entry }) => this.save(entry as Entry));
    b.on('entries_for_day', ({ spentOn }) => this.list().filter((e) => e.spent_on === spentOn && e.deleted === 0));
    b.on('entry_running', () => this.list().find(runningPrimary) ?? null);
    b.on('entries_running', () =>
      this.list()
        .filter((e) => e.started_at != null && e.ended_at == null && e.deleted === 0)
        .sort((a, b) => a.parallel! - b.parallel! || a.started_at! - b.started_at! || byId(a, b)),
    );
    b.on('entry_last_ended', () =>
      this.list()
        .filter((e) => e.ended_at != null && e.deleted === 0)
        .sort((a, b) => b.ended_at! - a.ended_at!)[0] ?? null,
    );
    b.on('setting_get', ({ key }) => this.settings.get(key as string) ?? null);
    b.on('setting_set', ({ key, value }) => void this.settings.set(key as string, value as string));
    for (const c of ['tray_text', 'show_entry_form', 'hide_entry_form']) b.on(c, () => null);
    b.on('take_entry_link', () => null);
  }

  list(): Entry[] {
    return [...this.rows.values()].map((e) => ({ ...e })).sort(byId);
  }

  get(id: string): Entry | undefined {
    return this.rows.get(id);
  }

  save(input: Entry): null {
    const before = this.rows.get(input.id);
    const row = { ...defaults, ...input, dirty: 1, conflict: null, rev: (before?.rev ?? 0) + 1 } as Entry;
    if (runningPrimary(row) && this.list().some((e) => e.id !== row.id && runningPrimary(e))) {
      throw 'UNIQUE constraint failed: entries.user_id';
    }
    this.rows.set(row.id, row);
    this.log.push(`save ${row.id}`);
    return null;
  }
}
