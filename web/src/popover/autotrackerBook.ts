// Which running entries the autotracker started, mirrored to settings on every change so that a
// reloaded page picks them up again.

export const bookKeys = {
  runningId: 'autotracker_running_id',
  parallelIds: 'autotracker_parallel_ids',
  overlapId: 'autotracker_overlap_id',
  overlapAt: 'autotracker_overlap_at',
} as const;

export interface BookState {
  runningId: string | null;
  parallelIds: string[];
  overlapId: string | null;
  overlapAt: number | null;
}

export interface BookStorage {
  settingGet(key: string): Promise<string | null>;
  settingSet(key: string, value: string): Promise<unknown>;
}

export const emptyBook = (): BookState => ({ runningId: null, parallelIds: [], overlapId: null, overlapAt: null });

/** Reads the stored book: empty ids count as none, an overlap start of 0 or junk as none. */
export function parseBook(values: Record<keyof BookState, string | null>): BookState {
  const at = Number(values.overlapAt ?? '');
  return {
    runningId: values.runningId || null,
    parallelIds: (values.parallelIds ?? '').split(',').filter((id) => id !== ''),
    overlapId: values.overlapId || null,
    overlapAt: Number.isFinite(at) && at !== 0 && (values.overlapAt ?? '').trim() !== '' ? at : null,
  };
}

export class AutotrackerBook {
  state: BookState = emptyBook();

  constructor(private readonly storage: BookStorage) {}

  async load(): Promise<void> {
    const read = (key: string) => this.storage.settingGet(key).catch(() => null);
    const [runningId, parallelIds, overlapId, overlapAt] = await Promise.all(
      [bookKeys.runningId, bookKeys.parallelIds, bookKeys.overlapId, bookKeys.overlapAt].map(read),
    );
    this.state = parseBook({ runningId, parallelIds, overlapId, overlapAt });
  }

  /** Whether the autotracker started this entry (as its main timer, beside it, or as the overlap). */
  tracks(id: string): boolean {
    const s = this.state;
    return s.runningId === id || s.overlapId === id || s.parallelIds.includes(id);
  }

  async update(change: Partial<BookState>): Promise<void> {
    this.state = { ...this.state, ...change };
    const s = this.state;
    const stored: [string, string][] = [
      [bookKeys.runningId, s.runningId ?? ''],
      [bookKeys.parallelIds, s.parallelIds.join(',')],
      [bookKeys.overlapId, s.overlapId ?? ''],
      [bookKeys.overlapAt, s.overlapAt == null ? '' : String(s.overlapAt)],
    ];
    await Promise.all(stored.map(([key, value]) => this.storage.settingSet(key, value).catch(() => undefined)));
  }
}
