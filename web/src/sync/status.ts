// The popover's view of synchronisation: offline note, pending count, refused entries, and the
// two answers to a refusal.
import type { Commands } from '../native/commands';
import type { BubbleRequest, ClosedBubble, Entry } from '../native/types';
import { dayLabel } from '../util/calendar';
import { formatHours, plural } from '../util/duration';
import { timerTaken, type SyncResult } from './engine';

export interface SyncView {
  offline: boolean;
  pending: number;
  conflicts: Entry[];
}

export const startView: SyncView = { offline: false, pending: 0, conflicts: [] };

export interface StatusDeps {
  requestSync: () => Promise<SyncResult>;
  hasSession: () => Promise<boolean>;
  store: Pick<Commands, 'entriesConflicted' | 'entriesOutbox'>;
}

/** Merges the pass's refusals with the stored ones: a stored row replaces a listed one in place. */
export function mergeConflicts(refused: Entry[], stored: Entry[]): Entry[] {
  const byId = new Map(stored.map((e) => [e.id, e]));
  const merged = refused.map((e) => byId.get(e.id) ?? e);
  const listed = new Set(merged.map((e) => e.id));
  return [...merged, ...stored.filter((e) => !listed.has(e.id))];
}

/** Runs a pass and builds the view; null when nobody is signed in, and then no pass runs. */
export async function syncStatus(deps: StatusDeps): Promise<SyncView | null> {
  if (!(await deps.hasSession().catch(() => true))) return null;
  let refused: Entry[] = [];
  let offline = true;
  try {
    const result = await deps.requestSync();
    refused = result.conflicted;
    offline = result.offline;
  } catch {
    const signedIn = await deps.hasSession().catch(() => true);
    if (!signedIn) return null;
  }
  const [stored, outbox] = await Promise.all([
    deps.store.entriesConflicted().catch(() => [] as Entry[]),
    deps.store.entriesOutbox(50).catch(() => [] as Entry[]),
  ]);
  const pending = outbox.length;
  return { offline, pending, conflicts: mergeConflicts(refused, stored) };
}

export function statusLine(view: SyncView): string | null {
  if (!view.offline) return null;
  if (view.pending > 0) {
    return `Offline — ${plural(view.pending, 'change', 'changes')} saved here, going up when the connection comes back.`;
  }
  if (view.conflicts.length === 0) return 'Offline. Everything here is already on the server.';
  return 'Offline.';
}

export function conflictText(entry: Entry): string {
  if (entry.conflict === timerTaken) {
    return 'A timer was already running somewhere else, so this one was saved as a completed entry instead. Send it up, or discard it.';
  }
  return entry.conflict ?? '';
}

/** Saves the entry as listed: the store marks it unsent again and clears its conflict. */
export function sendAgain(store: Pick<Commands, 'entrySave'>, entry: Entry): Promise<null> {
  return store.entrySave(entry);
}

/** Writes the entry clean so it is never pushed again; one that never reached the service goes. */
export async function discardConflict(store: Pick<Commands, 'entryApplyServer'>, entry: Entry): Promise<void> {
  await store.entryApplyServer(entry.server_id ? entry : { ...entry, deleted: 1 });
}

export const conflictPrefix = 'conflict:';

export function conflictKind(id: string): string {
  return conflictPrefix + id;
}

export function conflictIdOf(kind: string): string | null {
  return kind.startsWith(conflictPrefix) ? kind.slice(conflictPrefix.length) : null;
}

export function conflictBubble(entry: Entry, today: string): BubbleRequest {
  return {
    kind: conflictKind(entry.id),
    title: 'That entry was not accepted',
    body: `${dayLabel(entry.spent_on, today)} · ${formatHours(entry.seconds ?? 0)}. ${conflictText(entry)}`,
    actions: [
      { id: 'discard', label: 'Discard it' },
      { id: 'resend', label: 'Send it again', primary: true },
    ],
  };
}

/** Announces each newly refused entry once per page, and answers its bubble. */
export class ConflictNotifier {
  private readonly notified = new Set<string>();

  constructor(private readonly store: Pick<Commands, 'postBubble' | 'entrySave' | 'entryApplyServer'>) {}

  announce(view: SyncView, today: string): void {
    const current = new Set(view.conflicts.map((e) => e.id));
    for (const id of [...this.notified]) if (!current.has(id)) this.notified.delete(id);
    for (const entry of view.conflicts) {
      if (this.notified.has(entry.id)) continue;
      this.notified.add(entry.id);
      this.store.postBubble(conflictBubble(entry, today)).catch(() => {});
    }
  }

  /** Carries out the answer of a closed conflict bubble; true when the store was written. */
  async answer(closed: ClosedBubble, view: SyncView): Promise<boolean> {
    const id = conflictIdOf(closed.kind);
    const entry = id === null ? undefined : view.conflicts.find((e) => e.id === id);
    if (!entry) return false;
    if (closed.action === 'resend') await sendAgain(this.store, entry);
    else if (closed.action === 'discard') await discardConflict(this.store, entry);
    else return false;
    return true;
  }
}
