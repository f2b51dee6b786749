// The synchronisation engine of one window: pushes the outbox, pulls changes since the stored
// position, refreshes the picker cache, one pass at a time with at most one queued follow-up.
import type { Commands } from '../native/commands';
import type { Entry } from '../native/types';
import type { Clock } from '../session/session';
import { isRunning } from '../util/entry';
import { BadAnswerError, OfflineError, answerObject, isNotToday, isOk, problemDetail, type ApiAnswer, type ApiRequest } from './api';
import { entryPayload, type EntryPayload, localCopy, localIdOf, readServerEntry, tombstone } from './records';
import { storePicker } from './picker';

export const timerTaken = 'timer_taken';
export const pageSize = 100;

export interface SyncResult {
  pushed: number;
  pulled: number;
  conflicts: number;
  conflicted: Entry[];
  offline: boolean;
}

export type SyncStore = Pick<
  Commands,
  | 'entrySave'
  | 'entryApplyServer'
  | 'entriesForDay'
  | 'entriesOutbox'
  | 'entrySynced'
  | 'entryConflict'
  | 'syncCursor'
  | 'setSyncCursor'
  | 'cachePut'
  | 'setAccountAllowsParallel'
  | 'parallelAllowed'
  | 'readOverlapId'
>;

export interface SyncDeps {
  store: SyncStore;
  api: ApiRequest;
  now: Clock;
}

const entriesPath = '/api/v1/time/entries';
const timerPath = '/api/v1/time/timer';
const segment = (id: string) => encodeURIComponent(id);

/** The server id and update time of a usable answer to a creating call. */
function createdFields(answer: ApiAnswer): { id: string; updatedAt: number | null; body: Record<string, unknown> } {
  const body = answerObject(answer, 'a new entry');
  if (typeof body.id !== 'string' || body.id === '') throw new BadAnswerError('The service answered a new entry without its id.');
  return { id: body.id, updatedAt: updateTimeOf(body), body };
}

/**
 * Whether the copy a creating call answered differs from what was sent. A repeated idempotency
 * key answers the first result, so after a lost answer the service may hold an older copy (still
 * running, other seconds or notes) than the entry pushed now. Fields the answer leaves out count
 * as equal.
 */
function staleCopy(copy: Record<string, unknown>, payload: EntryPayload, running: boolean): boolean {
  const sent = payload as unknown as Record<string, unknown>;
  const fields = ['project_id', 'activity_id', 'task_id', 'ticket_id', 'spent_on', 'notes', 'billable', 'parallel'];
  if (!running) fields.push('seconds');
  if (fields.some((f) => f in copy && (copy[f] ?? null) !== sent[f])) return true;
  if (!('started_at' in copy) || !('ended_at' in copy)) return false;
  return (copy.started_at != null && copy.ended_at == null) !== running;
}

function updateTimeOf(body: Record<string, unknown>): number | null {
  const value = body.updated_at;
  if (value === undefined || value === null) return null;
  if (typeof value !== 'number' || !Number.isSafeInteger(value)) {
    throw new BadAnswerError('The service answered with an unreadable update time.');
  }
  return value;
}

/** Running server ids of the running-timers answer: `entries`, else the one `entry`, else none. */
function runningIds(answer: ApiAnswer): string[] {
  const body = answerObject(answer, 'the running timers');
  const idOf = (item: unknown) => {
    const id = typeof item === 'object' && item !== null ? (item as { id?: unknown }).id : undefined;
    if (typeof id !== 'string') throw new BadAnswerError('The service listed a running timer without its id.');
    return id;
  };
  if (Array.isArray(body.entries)) return body.entries.map(idOf);
  if (body.entry !== undefined && body.entry !== null) return [idOf(body.entry)];
  return [];
}

export class SyncEngine {
  private running: Promise<SyncResult> | null = null;
  private followUp: Promise<SyncResult> | null = null;
  private lastPickerRefresh: number | null = null;

  constructor(private readonly deps: SyncDeps) {}

  /** Records a refusal as the entry's conflict and returns its text. */
  private async recordRefusal(id: string, answer: ApiAnswer): Promise<string> {
    const message = problemDetail(answer);
    await this.deps.store.entryConflict(id, message);
    return message;
  }

  /** Ends a timer that the service refused because another one runs, and marks it taken. */
  private async stopAsTaken(entry: Entry): Promise<string> {
    const now = this.deps.now();
    const started = entry.started_at ?? now;
    await this.deps.store.entrySave({ ...entry, ended_at: now, seconds: Math.max(0, now - started), updated_at: now });
    await this.deps.store.entryConflict(entry.id, timerTaken);
    return timerTaken;
  }

  /** Pushes one outbox entry; null on success, else the refusal text. */
  async pushEntry(entry: Entry): Promise<string | null> {
    const { api, store } = this.deps;
    let hadServerId = !!entry.server_id;
    let serverId = entry.server_id || '';
    let updatedAt = entry.updated_at ?? 0;
    const running = isRunning(entry);

    if (!hadServerId) {
      const payload = entryPayload(entry, this.deps.now());
      const answer = await api('POST', running ? `${timerPath}/start` : entriesPath, payload, entry.id);
      if (running && answer.status === 409) return this.stopAsTaken(entry);
      if (!isOk(answer)) return this.recordRefusal(entry.id, answer);
      const created = createdFields(answer);
      serverId = created.id;
      updatedAt = created.updatedAt ?? updatedAt;
      // An older copy goes on as an entry the service already had.
      hadServerId = staleCopy(created.body, payload, running);
    }

    const path = `${entriesPath}/${segment(serverId)}`;
    if (entry.deleted === 1) {
      const answer = await api('DELETE', path);
      if (!isOk(answer)) return this.recordRefusal(entry.id, answer);
    } else if (hadServerId) {
      if (running) {
        const answer = await api('POST', `${path}/restart`);
        if (answer.status === 409 && !isNotToday(answer)) return this.stopAsTaken(entry);
        if (!isOk(answer)) return this.recordRefusal(entry.id, answer);
      } else if (entry.started_at != null && entry.ended_at != null) {
        const timers = await api('GET', timerPath);
        if (!isOk(timers)) return this.recordRefusal(entry.id, timers);
        if (runningIds(timers).includes(serverId)) {
          const stopped = await api('POST', `${timerPath}/stop`, { entry_id: serverId });
          if (!isOk(stopped)) return this.recordRefusal(entry.id, stopped);
        }
      }
      const answer = await api('PATCH', path, entryPayload(entry, this.deps.now()));
      if (!isOk(answer)) return this.recordRefusal(entry.id, answer);
      updatedAt = updateTimeOf(answerObject(answer, 'an update')) ?? updatedAt;
    }

    await store.entrySynced(entry.id, serverId, updatedAt, entry.rev ?? 0);
    return null;
  }

  /** Pulls every page of changes since the stored position; returns how many rows were written. */
  async pullEntries(): Promise<number> {
    const { api, store } = this.deps;
    const stored = Number(await store.syncCursor());
    const since = Number.isFinite(stored) ? stored : 0;
    let newest = since;
    let cursor: string | null = null;
    const inConflict = new Set<string>();
    const daysRead = new Set<string>();
    let written = 0;
    for (;;) {
      const query = new URLSearchParams({
        user_id: 'me',
        updated_since: String(since),
        include_deleted: '1',
        limit: String(pageSize),
      });
      if (cursor !== null) query.set('cursor', cursor);
      const answer = await api('GET', `${entriesPath}?${query}`);
      if (!isOk(answer)) throw new OfflineError(problemDetail(answer));
      const page = answerObject(answer, 'the changes');
      const data = page.data ?? [];
      if (!Array.isArray(data)) throw new BadAnswerError('The service sent changes that are not a list.');
      for (const item of data) {
        const server = readServerEntry(item);
        newest = Math.max(newest, server.updated_at ?? 0);
        if (server.deleted === true) {
          if (await store.entryApplyServer(tombstone(server))) written++;
          continue;
        }
        if (!daysRead.has(server.spent_on)) {
          daysRead.add(server.spent_on);
          for (const local of await store.entriesForDay(server.spent_on)) {
            if (local.conflict != null) inConflict.add(local.id);
          }
        }
        if (inConflict.has(localIdOf(server))) continue;
        if (await store.entryApplyServer(localCopy(server))) written++;
      }
      const next = page.next_cursor;
      if (page.has_more !== true || typeof next !== 'string' || next === '') break;
      cursor = next;
    }
    if (newest > since) await store.setSyncCursor(String(newest));
    return written;
  }

  /** Refreshes the picker cache at most every 900 s unless forced. */
  async refreshPicker(force: boolean): Promise<void> {
    const now = this.deps.now();
    if (!force && this.lastPickerRefresh !== null && now - this.lastPickerRefresh < pickerInterval) return;
    const answer = await this.deps.api('GET', '/api/v1/time/picker');
    if (!isOk(answer)) throw new OfflineError(problemDetail(answer));
    await storePicker(this.deps.store, answerObject(answer, 'the picker'));
    this.lastPickerRefresh = now;
  }

  /** A forced picker refresh: true on success, false when the service cannot be reached. */
  async refreshPickerNow(): Promise<boolean> {
    try {
      await this.refreshPicker(true);
      return true;
    } catch (error) {
      if (error instanceof OfflineError) return false;
      throw error;
    }
  }

  async syncRound(): Promise<SyncResult> {
    const { store } = this.deps;
    const result: SyncResult = { pushed: 0, pulled: 0, conflicts: 0, conflicted: [], offline: false };
    // Asked together: each answer is a round trip to the native side, and none depends on another.
    const [allowed, overlapId, outbox] = await Promise.all([
      store.parallelAllowed(),
      store.readOverlapId(),
      store.entriesOutbox(50),
    ]);
    const heldBack = allowed ? null : overlapId;
    try {
      const ordered = [...outbox.filter((e) => !isRunning(e)), ...outbox.filter(isRunning)].filter(
        (e) => e.id !== heldBack,
      );
      for (const entry of ordered) {
        const refusal = await this.pushEntry(entry);
        if (refusal === null) {
          result.pushed++;
        } else {
          result.conflicts++;
          result.conflicted.push({ ...entry, dirty: 0, conflict: refusal });
        }
      }
      result.pulled = await this.pullEntries();
      await this.refreshPicker(false);
    } catch (error) {
      if (!(error instanceof OfflineError)) throw error;
      result.offline = true;
    }
    return result;
  }

  /** Starts a pass, or shares the one follow-up queued behind the running pass. */
  requestSync(): Promise<SyncResult> {
    if (!this.running) {
      const pass: Promise<SyncResult> = this.syncRound().finally(() => {
        if (this.running === pass) this.running = null;
      });
      this.running = pass;
      return pass;
    }
    if (!this.followUp) {
      const settled = this.running.then(
        () => undefined,
        () => undefined,
      );
      this.followUp = settled.then(() => {
        this.followUp = null;
        return this.requestSync();
      });
    }
    return this.followUp;
  }
}

export const pickerInterval = 900;
