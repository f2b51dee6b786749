import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Entry } from '../native/types';
import { ConflictPanel } from './ConflictPanel';
import { passInterval, passTimer } from './cadence';
import type { SyncResult } from './engine';
import { ConflictNotifier, conflictText, discardConflict, sendAgain, statusLine, syncStatus, type SyncView } from './status';
import { MemoryStore } from './testing/memoryStore';

afterEach(cleanup);

const entry = (id: string, extra: Partial<Entry> = {}): Entry => ({ id, project_id: 'P1', spent_on: '2027-01-15', seconds: 5400, ...extra });
const pass = (extra: Partial<SyncResult>): SyncResult => ({ pushed: 0, pulled: 0, conflicts: 0, conflicted: [], offline: false, ...extra });

describe('statusLine', () => {
  it.each([
    [{ offline: false, pending: 3, conflicts: [] }, null],
    [{ offline: true, pending: 0, conflicts: [] }, 'Offline. Everything here is already on the server.'],
    [{ offline: true, pending: 3, conflicts: [] }, 'Offline — 3 changes saved here, going up when the connection comes back.'],
    [{ offline: true, pending: 1, conflicts: [entry('E1')] }, 'Offline — 1 change saved here, going up when the connection comes back.'],
    [{ offline: true, pending: 0, conflicts: [entry('E1')] }, 'Offline.'],
  ] as [SyncView, string | null][])('%j reads %j', (view, line) => {
    expect(statusLine(view)).toBe(line);
  });
});

describe('syncStatus', () => {
  async function storeWith(dirty: number, conflicted: Entry[]) {
    const store = new MemoryStore();
    for (let i = 0; i < dirty; i++) await store.entrySave(entry(`D${String(i).padStart(3, '0')}`));
    for (const e of conflicted) {
      await store.entrySave(e);
      await store.entryConflict(e.id, e.conflict ?? 'refused');
    }
    return store;
  }

  it('counts at most 50 pending changes and lists a refusal once, with the stored row, in its place', async () => {
    const store = await storeWith(70, [entry('A0', { notes: 'stored', conflict: 'Old' }), entry('Z9', { conflict: 'Other' })]);
    const refused = [entry('N1', { conflict: 'New' }), entry('A0', { notes: 'pass copy', conflict: 'Old' })];
    const view = await syncStatus({ requestSync: async () => pass({ conflicted: refused, offline: true }), hasSession: async () => true, store });
    expect(view!.pending).toBe(50);
    expect(view!.conflicts.map((e) => [e.id, e.notes ?? null])).toEqual([
      ['N1', null],
      ['A0', 'stored'],
      ['Z9', ''],
    ]);
  });

  it.each([
    ['signed out', async () => false, null],
    ['signed in', async () => true, { offline: true, pending: 1, conflicts: [] }],
    ['unknown (the question failed)', async () => Promise.reject('keychain'), { offline: true, pending: 1, conflicts: [] }],
  ])('a failed pass while %s', async (_, hasSession, expected) => {
    const store = await storeWith(1, []);
    const view = await syncStatus({ requestSync: () => Promise.reject('Not signed in.'), hasSession, store });
    expect(view).toEqual(expected);
  });

  it('runs no pass while nobody is signed in', async () => {
    const store = await storeWith(0, []);
    let passes = 0;
    const requestSync = async () => {
      passes += 1;
      return pass({});
    };
    expect(await syncStatus({ requestSync, hasSession: async () => false, store })).toBeNull();
    expect(passes).toBe(0);
  });

  it('counts failing store reads as empty lists', async () => {
    const store = new MemoryStore();
    store.failWith = 'The local store is unavailable.';
    expect(await syncStatus({ requestSync: async () => pass({}), hasSession: async () => true, store })).toEqual({
      offline: false,
      pending: 0,
      conflicts: [],
    });
  });
});

describe('answers to a refusal', () => {
  it('sends again as a fresh unsent change, and discards by writing the row clean', async () => {
    const store = new MemoryStore();
    await store.entrySave(entry('E1'));
    await store.entryConflict('E1', 'timer_taken');
    await sendAgain(store, store.get('E1')!);
    expect(store.get('E1')).toMatchObject({ dirty: 1, conflict: null, rev: 1 });

    await store.entryConflict('E1', 'No.');
    await discardConflict(store, store.get('E1')!);
    expect(store.get('E1')).toMatchObject({ dirty: 0, conflict: null, deleted: 1 });
    expect(await store.entriesForDay('2027-01-15')).toEqual([]);

    await store.entrySave(entry('E2', { notes: 'mine' }));
    await store.entrySynced('E2', 'S2', 1, 0);
    await store.entrySave(entry('E2', { notes: 'edited' }));
    await store.entryConflict('E2', 'Locked.');
    await discardConflict(store, store.get('E2')!);
    expect(store.get('E2')).toMatchObject({ dirty: 0, conflict: null, deleted: 0, notes: 'edited', server_id: 'S2' });
  });

  it('explains a taken timer in words', () => {
    expect(conflictText(entry('E1', { conflict: 'timer_taken' }))).toMatch(/^A timer was already running somewhere else/);
    expect(conflictText(entry('E1', { conflict: 'HTTP 422' }))).toBe('HTTP 422');
    expect(conflictText(entry('E1'))).toBe('');
  });
});

describe('ConflictNotifier', () => {
  it('announces each refusal once, again after it came back, and answers its bubble', async () => {
    const store = new MemoryStore();
    const posted: string[] = [];
    const notifier = new ConflictNotifier({
      postBubble: async (b) => {
        posted.push(`${b.kind} ${b.title} | ${b.body} | ${b.actions.map((a) => a.id + (a.primary ? '*' : '')).join(',')}`);
        return null;
      },
      entrySave: (e) => store.entrySave(e),
      entryApplyServer: (e) => store.entryApplyServer(e),
    });
    const refused = entry('E1', { conflict: 'Locked week.' });
    const view = { offline: false, pending: 0, conflicts: [refused] };
    notifier.announce(view, '2027-01-15');
    notifier.announce(view, '2027-01-15');
    expect(posted).toHaveLength(1);
    expect(posted[0]).toMatch(/^conflict:E1 That entry was not accepted \| Today, .* · 1\.50\. Locked week\. \| discard,resend\*$/);
    notifier.announce({ ...view, conflicts: [] }, '2027-01-15');
    notifier.announce(view, '2027-01-15');
    expect(posted).toHaveLength(2);

    await store.entrySave(refused);
    expect(await notifier.answer({ id: 'b', kind: 'conflict:E1', action: 'resend' }, view)).toBe(true);
    expect(await notifier.answer({ id: 'b', kind: 'conflict:E2', action: 'resend' }, view)).toBe(false);
    expect(await notifier.answer({ id: 'b', kind: 'conflict:E1', action: null }, view)).toBe(false);
    expect(store.get('E1')!.rev).toBe(1);
  });
});

describe('ConflictPanel', () => {
  it('is absent online without refusals', () => {
    const { container } = render(<ConflictPanel view={{ offline: false, pending: 0, conflicts: [] }} onSendAgain={() => {}} onDiscard={() => {}} />);
    expect(container.innerHTML).toBe('');
  });

  it('lists refusals with their explanation as text and carries out the choices', () => {
    const onSendAgain = vi.fn();
    const onDiscard = vi.fn();
    const hostile = entry('E2', { conflict: '<img src=x onerror="alert(1)">', seconds: 900 });
    render(
      <ConflictPanel
        view={{ offline: true, pending: 0, conflicts: [entry('E1', { conflict: 'timer_taken' }), hostile] }}
        onSendAgain={onSendAgain}
        onDiscard={onDiscard}
        today="2027-01-15"
      />,
    );
    expect(screen.getByText('Offline.')).toBeTruthy();
    expect(screen.getByText('2 entries were not accepted')).toBeTruthy();
    expect(screen.getByText('<img src=x onerror="alert(1)">')).toBeTruthy();
    expect(document.querySelector('img')).toBeNull();
    fireEvent.click(screen.getAllByText('Send it again')[0]);
    fireEvent.click(screen.getAllByText('Discard it')[1]);
    expect(onSendAgain).toHaveBeenCalledWith(expect.objectContaining({ id: 'E1' }));
    expect(onDiscard).toHaveBeenCalledWith(hostile);
  });

  it('titles a single refusal in words', () => {
    render(<ConflictPanel view={{ offline: false, pending: 0, conflicts: [entry('E1', { conflict: 'No.' })] }} onSendAgain={() => {}} onDiscard={() => {}} />);
    expect(screen.getByText('One entry was not accepted')).toBeTruthy();
  });
});

describe('pass timer', () => {
  it('runs every 15 s with focus or a primary timer, else 60 s, and re-arms only on a change', () => {
    const armed: number[] = [];
    const cleared: unknown[] = [];
    const timer = passTimer({ setInterval: (_, ms) => armed.push(ms), clearInterval: (h) => cleared.push(h) }, () => {});
    timer.update(false, false);
    timer.update(false, false);
    timer.update(true, false);
    timer.update(false, true);
    timer.update(false, false);
    expect(armed).toEqual([60_000, 15_000, 15_000, 60_000]);
    expect(cleared).toEqual([1, 2, 3]);
    expect([passInterval(true, true), passInterval(false, false)]).toEqual([15, 60]);
  });
});
