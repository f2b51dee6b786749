// What travels to and from the service: the entry payload, server entries and their local copies.
import type { Entry } from '../native/types';
import { elapsedSeconds } from '../util/entry';
import { BadAnswerError } from './api';

export interface EntryPayload {
  project_id: string;
  activity_id: string | null;
  task_id: string | null;
  ticket_id: string | null;
  spent_on: string;
  seconds: number;
  notes: string;
  billable: boolean;
  source: 'desktop';
  client_ref: string;
  parallel: boolean;
}

/**
 * The payload of `entry` at `now`. A running entry's seconds are the time it has run so far: the
 * service sets its clock from them, so a timer started, resumed or corrected before it reached
 * the service keeps its start.
 */
export function entryPayload(entry: Entry, now: number): EntryPayload {
  return {
    project_id: entry.project_id,
    activity_id: entry.activity_id ?? null,
    task_id: entry.task_id ?? null,
    ticket_id: entry.ticket_id ?? null,
    spent_on: entry.spent_on,
    seconds: elapsedSeconds(entry, now),
    notes: entry.notes ?? '',
    billable: entry.billable === 1 || entry.billable === undefined,
    source: 'desktop',
    client_ref: entry.id,
    parallel: entry.parallel === 1,
  };
}

export interface ServerEntry {
  id: string;
  client_ref: string | null;
  user_id: string;
  project_id: string;
  activity_id: string | null;
  task_id: string | null;
  ticket_id: string | null;
  spent_on: string;
  seconds: number;
  notes: string;
  billable: boolean;
  started_at: number | null;
  ended_at: number | null;
  parallel: boolean;
  locked_at: unknown;
  invoice_line_id: unknown;
  approval_state: string | null;
  updated_at: number;
  deleted: boolean;
}

type Check = (value: unknown) => boolean;
const text: Check = (v) => typeof v === 'string';
const integer: Check = (v) => typeof v === 'number' && Number.isSafeInteger(v);
const optional = (check: Check): Check => (v) => v === undefined || v === null || check(v);
const flag: Check = (v) => v === undefined || v === null || typeof v === 'boolean';
const anything: Check = () => true;

const serverFields: Record<keyof ServerEntry, Check> = {
  id: (v) => typeof v === 'string' && v !== '',
  client_ref: optional(text),
  user_id: optional(text),
  project_id: optional(text),
  activity_id: optional(text),
  task_id: optional(text),
  ticket_id: optional(text),
  spent_on: optional(text),
  seconds: optional(integer),
  notes: optional(text),
  billable: flag,
  started_at: optional(integer),
  ended_at: optional(integer),
  parallel: flag,
  locked_at: anything,
  invoice_line_id: anything,
  approval_state: optional(text),
  updated_at: optional(integer),
  deleted: flag,
};

/** Checks the field types of one item of the changes call; a live entry needs its project and day. */
export function readServerEntry(value: unknown): ServerEntry {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) {
    throw new BadAnswerError('The service sent an entry that is not a JSON object.');
  }
  const item = value as Record<string, unknown>;
  for (const [field, check] of Object.entries(serverFields)) {
    if (!check(item[field])) throw new BadAnswerError(`The service sent an entry whose ${field} is not readable.`);
  }
  if (item.deleted !== true && (!text(item.project_id) || !text(item.spent_on))) {
    throw new BadAnswerError('The service sent an entry without its project or day.');
  }
  return item as unknown as ServerEntry;
}

/** The local id of a server entry: its `client_ref` when it has one, else the server id. */
export function localIdOf(server: ServerEntry): string {
  return server.client_ref ? server.client_ref : server.id;
}

const present = (v: unknown) => v !== undefined && v !== null && v !== '';

export function localCopy(server: ServerEntry): Entry {
  const locked =
    present(server.locked_at) ||
    present(server.invoice_line_id) ||
    server.approval_state === 'submitted' ||
    server.approval_state === 'approved';
  return {
    id: localIdOf(server),
    server_id: server.id,
    user_id: server.user_id ?? '',
    project_id: server.project_id,
    activity_id: server.activity_id ?? null,
    task_id: server.task_id ?? null,
    ticket_id: server.ticket_id ?? null,
    spent_on: server.spent_on,
    seconds: server.seconds ?? 0,
    notes: server.notes ?? '',
    billable: server.billable === true ? 1 : 0,
    started_at: server.started_at ?? null,
    ended_at: server.ended_at ?? null,
    parallel: server.parallel === true ? 1 : 0,
    locked: locked ? 1 : 0,
    updated_at: server.updated_at ?? 0,
    deleted: 0,
  };
}

export function tombstone(server: ServerEntry): Entry {
  return {
    id: localIdOf(server),
    server_id: server.id,
    project_id: '',
    spent_on: '',
    notes: '',
    seconds: 0,
    updated_at: server.updated_at ?? 0,
    deleted: 1,
  };
}
