import { beforeEach, describe, expect, it } from 'vitest';
import { nativeCommands } from '../native/commands';
import type { Entry } from '../native/types';
import { emptyTarget } from '../native/types';
import { formPayload, parseEntryLink, TimerController } from './timerController';
import { MemoryStore } from './testing/memoryStore';

const T0 = 1_750_000_000; // a Unix second on 2025-06-15 (TZ Europe/Berlin)
const target = { ...emptyTarget, project_id: 'p1', activity_id: 'a1' };

function setup(options: { parallel?: boolean; account?: boolean; user?: boolean; signedIn?: boolean } = {}) {
  const store = new MemoryStore();
  if (options.parallel || options.account) store.settings.set('account_parallel_timers', '1');
  if (options.parallel || options.user) store.settings.set('multiple_timers', '1');
  let now = T0;
  let day = '2025-06-15';
  let ids = 0;
  let signedOut = 0;
  const controller = new TimerController({
    commands: nativeCommands(store.bridge),
    now: () => now,
    today: () => day,
    newId: () => `01ID${String(++ids).padStart(4, '0')}`,
    syncStatus: async () => {
      store.log.push('sync');
      return options.signedIn === false ? null : { offline: false, pending: 0, conflicts: [] };
    },
    onSignedOut: () => signedOut++,
  });
  return {
    store,
    controller,
    advance: (s: number) => (now += s),
    setDay: (d: string) => (day = d),
    signedOut: () => signedOut,
    trayTexts: () => store.bridge.callsOf('tray_text'),
  };
}

const finished = (id: string, seconds: number, extra: Partial<Entry> = {}): Entry => ({
  id,
  project_id: 'p1',
  activity_id: 'a1',
  spent_on: '2025-06-15',
  notes: '',
  started_at: T0 - 7200,
  ended_at: T0 - 7200 + seconds,
  seconds,
  ...extra,
});

describe('starting and stopping', () => {
  it('starts a timer through entry_save before the pass, then stops it with its seconds', async () => {
    const { store, controller, advance } = setup();
    const id = await controller.startTimer(target, 'notes');
    expect(store.get(id!)).toMatchObject({
      project_id: 'p1', activity_id: 'a1', task_id: null, ticket_id: null,
      spent_on: '2025-06-15', started_at: T0, ended_at: null, parallel: 0, notes: 'notes',
    });
    expect(store.log).toEqual([`save ${id}`, 'sync']);
    expect(controller.state.primary?.id).toBe(id);
    advance(1800);
    await controller.stopTimer();
    expect(store.get(id!)).toMatchObject({ ended_at: T0 + 1800, seconds: 1800, dirty: 1 });
    expect(controller.state.primary).toBeNull();
    expect(controller.state.lastEnded?.id).toBe(id);
    expect(controller.trayTitle()).toEqual({ text: '0.50', running: false });
  });

  it('starts nothing without a project, and shows the store refusing a second primary timer', async () => {
    const { store, controller } = setup();
    expect(await controller.startTimer(emptyTarget)).toBeNull();
    expect(store.rows.size).toBe(0);
    const first = await controller.startTimer(target, '', false);
    expect(await controller.startTimer(target, 'again', false)).toBeNull();
    expect(controller.state.error).toBe('UNIQUE constraint failed: entries.user_id');
    expect(controller.state.primary?.id).toBe(first); // read again from the store
    await controller.stopTimer();
    expect(controller.state.error).toBeNull();
  });

  it('never ends before the start', async () => {
    const { store, controller } = setup();
    const id = await controller.startTimer(target);
    await controller.stopTimer(T0 - 100);
    expect(store.get(id!)).toMatchObject({ ended_at: T0, seconds: 0 });
  });
});

describe('the entry form adds timers and entries', () => {
  it.each([
    [true, 'a parallel timer beside the running primary'],
    [false, 'a new primary after stopping the old one'],
  ])('parallel allowed=%s starts %s', async (parallel) => {
    const { store, controller, advance } = setup({ parallel });
    const primary = await controller.startTimer(target);
    advance(60);
    controller.setOpenForm({ day: '2025-06-15', entry: null, seed: null });
    await controller.saveFromForm({ project_id: 'p2', activity_id: null, notes: '', seconds: null });
    const running = store.list().filter((e) => e.ended_at == null);
    if (parallel) {
      expect(running.map((e) => [e.project_id, e.parallel])).toEqual([['p1', 0], ['p2', 1]]);
      expect(controller.state.parallel.map((e) => e.project_id)).toEqual(['p2']);
    } else {
      expect(store.get(primary!)).toMatchObject({ ended_at: T0 + 60 });
      expect(running.map((e) => [e.project_id, e.parallel])).toEqual([['p2', 0]]);
    }
  });

  it.each([
    [true, false],
    [false, true],
  ])('with only one switch on (account %s, user %s) the primary stops first', async (account, user) => {
    const { store, controller } = setup({ account, user });
    await controller.startTimer(target);
    expect(await controller.parallelMode()).toBe(false);
    controller.setOpenForm({ day: '2025-06-15', entry: null, seed: null });
    await controller.saveFromForm({ project_id: 'p2', activity_id: null, notes: '', seconds: null });
    expect(store.list().filter((e) => e.ended_at == null).map((e) => e.project_id)).toEqual(['p2']);
  });

  it('saves a manual entry on the form’s day and edits keep day, task and ticket', async () => {
    const { store, controller } = setup();
    controller.setOpenForm({ day: '2025-06-10', entry: null, seed: null });
    await controller.saveFromForm({ project_id: 'p2', activity_id: 'a2', notes: '<i>n</i>', seconds: 5400 });
    const [manual] = store.list();
    expect(manual).toMatchObject({ spent_on: '2025-06-10', seconds: 5400, started_at: null, ended_at: null, notes: '<i>n</i>' });
    store.save({ ...manual, task_id: 't1' });
    controller.setOpenForm({ day: '2025-06-10', entry: store.get(manual.id)!, seed: null });
    await controller.saveFromForm({ project_id: 'p3', activity_id: null, notes: 'x', seconds: null });
    expect(store.get(manual.id)).toMatchObject({ project_id: 'p3', activity_id: null, seconds: 5400, spent_on: '2025-06-10', task_id: 't1' });
  });

  it('edits a running entry by moving its start, and rejects with the store’s text', async () => {
    const { store, controller, advance } = setup();
    const id = await controller.startTimer(target);
    advance(100);
    controller.setOpenForm({ day: '2025-06-15', entry: store.get(id!)!, seed: null });
    await controller.saveFromForm({ project_id: 'p1', activity_id: 'a1', notes: '', seconds: 3600 });
    expect(store.get(id!)!.started_at).toBe(T0 + 100 - 3600);
    store.bridge.on('entry_save', () => {
      throw 'The local store is unavailable.';
    });
    await expect(controller.saveFromForm({ project_id: 'p1', activity_id: null, notes: '', seconds: 60 })).rejects.toBe(
      'The local store is unavailable.',
    );
  });

  it('does nothing without an open form', async () => {
    const { store, controller } = setup();
    await controller.saveFromForm({ project_id: 'p1', activity_id: null, notes: '', seconds: 60 });
    expect(store.rows.size).toBe(0);
  });
});

describe('resuming and merging', () => {
  it('resumes today’s finished entry so its clock continues from its total', async () => {
    const { store, controller } = setup();
    store.save(finished('01OLD', 1800));
    store.save(finished('01OTHERDAY', 1800, { spent_on: '2025-06-14' }));
    const id = await controller.startOrResume(target, '');
    expect(id).toBe('01OLD');
    expect(store.get('01OLD')).toMatchObject({ started_at: T0 - 1800, ended_at: null, parallel: 0, updated_at: T0 });
    expect(controller.trayTitle()).toEqual({ text: '0.50', running: true });
    expect(store.rows.size).toBe(2);
  });

  it('passes over locked, conflicted, other-notes and parallel entries', async () => {
    const { store, controller } = setup();
    store.save(finished('01A', 60, { locked: 1 }));
    store.save(finished('01B', 60, { notes: 'other' }));
    store.save(finished('01C', 60, { parallel: 1 }));
    store.save(finished('01D', 60));
    store.rows.set('01D', { ...store.get('01D')!, conflict: 'HTTP 422' });
    const id = await controller.startOrResume(target, '');
    expect(['01A', '01B', '01C', '01D']).not.toContain(id);
    // As a parallel timer, the parallel entry is resumed beside the new primary.
    expect(await controller.startOrResume(target, '', true)).toBe('01C');
    expect(store.get('01C')).toMatchObject({ ended_at: null, parallel: 1 });
  });

  it('resumeEntry from the week view stops the primary first when parallel timers are off', async () => {
    const { store, controller, advance } = setup();
    store.save(finished('01OLD', 600, { project_id: 'p9', activity_id: null }));
    const running = await controller.startTimer(target);
    advance(30);
    await controller.resumeEntry(store.get('01OLD')!);
    expect(store.get(running!)).toMatchObject({ ended_at: T0 + 30 });
    expect(store.get('01OLD')).toMatchObject({ ended_at: null, started_at: T0 + 30 - 600 });
  });

  it('folds a stopped autotracker timer into the day’s earlier entry', async () => {
    const { store, controller, advance } = setup();
    store.save(finished('01EARLIER', 900));
    store.save(finished('01OLDER', 100, { notes: 'different' }));
    const id = await controller.startTimer(target, '', false);
    await controller.book.update({ runningId: id });
    advance(300);
    await controller.stopTimer();
    expect(store.get('01EARLIER')).toMatchObject({ seconds: 1200, updated_at: T0 + 300 });
    expect(store.get(id!)).toMatchObject({ deleted: 1, seconds: 300 });
    expect(controller.state.lastEnded?.id).toBe('01EARLIER');
    expect(store.settings.get('autotracker_running_id')).toBe('');
  });

  it('does not fold a user’s own timer', async () => {
    const { store, controller, advance } = setup();
    store.save(finished('01EARLIER', 900));
    const id = await controller.startTimer(target);
    advance(300);
    await controller.stopTimer();
    expect(store.get(id!)!.deleted).toBe(0);
  });
});

describe('the overlap cap', () => {
  it.each([
    [false, 0],
    [true, 1],
  ])('parallel allowed=%s: ends at the overlap start and hands over to the overlap entry', async (parallel, overlapParallel) => {
    const { store, controller, advance } = setup({ parallel });
    const main = await controller.startTimer(target, '', false);
    advance(600);
    const overlap = await controller.startTimer({ ...target, project_id: 'p2' }, '', true);
    await controller.book.update({ runningId: main, overlapId: overlap, overlapAt: T0 + 600 });
    advance(300);
    await controller.stopTimer();
    expect(store.get(main!)).toMatchObject({ ended_at: T0 + 600, seconds: 600 });
    expect(store.get(overlap!)).toMatchObject({ ended_at: null, parallel: overlapParallel });
    expect(controller.book.state).toEqual({ runningId: overlap, parallelIds: [], overlapId: null, overlapAt: null });
    expect(store.settings.get('autotracker_overlap_id')).toBe('');
    expect(controller.state.primary?.id ?? null).toBe(parallel ? null : overlap);
  });

  it('reads the stored book back at load', async () => {
    const { store, controller } = setup();
    store.settings.set('autotracker_running_id', 'r');
    store.settings.set('autotracker_parallel_ids', 'a,,b,');
    store.settings.set('autotracker_overlap_id', '');
    store.settings.set('autotracker_overlap_at', 'junk');
    await controller.load();
    expect(controller.book.state).toEqual({ runningId: 'r', parallelIds: ['a', 'b'], overlapId: null, overlapAt: null });
  });
});

describe('hotkey and tray', () => {
  it('with no timer at load starts nothing but still stops a running primary', async () => {
    const { store, controller } = setup();
    await controller.load();
    await controller.hotkey();
    expect(store.rows.size).toBe(0);
    await controller.startTimer(target);
    await controller.hotkey();
    expect(controller.state.primary).toBeNull();
  });

  it('with a timer at load starts that target again whenever no primary runs', async () => {
    const { store, controller, advance } = setup();
    store.save({ ...finished('01RUN', 0), ended_at: null, started_at: T0 - 10, notes: 'keep' });
    await controller.load();
    await controller.hotkey(); // stops it
    advance(5);
    await controller.hotkey(); // starts a new entry for the same target, empty notes
    const started = store.list().find((e) => e.ended_at == null)!;
    expect(started).toMatchObject({ project_id: 'p1', activity_id: 'a1', notes: '', started_at: T0 + 5 });
    expect(started.id).not.toBe('01RUN');
  });

  it('sends the title every second while a timer runs and only on changes otherwise', async () => {
    const { controller, advance, trayTexts, setDay } = setup();
    controller.tick();
    expect(trayTexts()).toEqual([]);
    await controller.startTimer(target);
    const before = trayTexts().length;
    advance(1);
    controller.tick();
    advance(1);
    controller.tick();
    expect(trayTexts().slice(before)).toEqual([
      { text: '0.00', running: true },
      { text: '0.00', running: true },
    ]);
    advance(3600 - 2);
    controller.tick();
    expect(trayTexts().at(-1)).toEqual({ text: '1.00', running: true });
    await controller.trayStop();
    expect(trayTexts().at(-1)).toEqual({ text: '1.00', running: false });
    // After midnight the title falls back to 0.00 until something happens on the new day.
    setDay('2025-06-16');
    controller.rollover();
    expect(trayTexts().at(-1)).toEqual({ text: '0.00', running: false });
  });
});

describe('delete and undo', () => {
  it('brings a deleted entry back under a new id, once', async () => {
    const { store, controller } = setup();
    store.save({ ...finished('01GONE', 900), server_id: 'srv' });
    await controller.deleteEntry(store.get('01GONE')!);
    expect(store.get('01GONE')!.deleted).toBe(1);
    await controller.undoLast();
    const revived = store.list().filter((e) => e.deleted === 0);
    expect(revived).toHaveLength(1);
    expect(revived[0]).toMatchObject({ server_id: null, seconds: 900, updated_at: T0 });
    expect(revived[0].id).not.toBe('01GONE');
    await controller.undoLast();
    expect(store.rows.size).toBe(2);
  });

  it('restores the values before a form edit, unless the entry got locked', async () => {
    const { store, controller } = setup();
    store.save(finished('01E', 900, { notes: 'before' }));
    controller.setOpenForm({ day: '2025-06-15', entry: store.get('01E')!, seed: null });
    await controller.saveFromForm({ project_id: 'p2', activity_id: null, notes: 'after', seconds: 60 });
    await controller.undoLast();
    expect(store.get('01E')).toMatchObject({ project_id: 'p1', activity_id: 'a1', notes: 'before', seconds: 900 });

    controller.setOpenForm({ day: '2025-06-15', entry: store.get('01E')!, seed: null });
    await controller.saveFromForm({ project_id: 'p2', activity_id: null, notes: 'after', seconds: 60 });
    store.rows.get('01E')!.locked = 1;
    await controller.undoLast();
    expect(store.get('01E')).toMatchObject({ project_id: 'p2' });
  });
});

describe('day rollover', () => {
  it('moves the selection along only when it was on the old day', () => {
    const { controller, setDay } = setup();
    setDay('2025-06-16');
    controller.rollover();
    expect(controller.state).toMatchObject({ today: '2025-06-16', selectedDay: '2025-06-16', weekAnchor: '2025-06-16' });
    controller.selectDay('2025-06-10', '2025-06-09');
    setDay('2025-06-17');
    controller.rollover();
    expect(controller.state).toMatchObject({ today: '2025-06-17', selectedDay: '2025-06-10', weekAnchor: '2025-06-09' });
  });
});

describe('session', () => {
  it('a pass that finds nobody signed in reports it', async () => {
    const { controller, signedOut } = setup({ signedIn: false });
    await controller.syncAndReload();
    expect(signedOut()).toBe(1);
  });
});

describe('hand-over texts', () => {
  const entry = { ...finished('01E', 900), activity_id: undefined, notes: undefined };
  it.each([
    [{ day: '2025-06-15', entry: null, seed: null }, { day: '2025-06-15', isToday: true, initial: null }],
    [{ day: '2025-06-14', entry: null, seed: null }, { day: '2025-06-14', isToday: false, initial: null }],
    [
      { day: '2025-06-15', entry, seed: null },
      { day: '2025-06-15', isToday: true, initial: { project_id: 'p1', activity_id: null, notes: '', seconds: 900 } },
    ],
    [
      { day: '2025-06-15', entry: null, seed: { seconds: 60 } },
      { day: '2025-06-15', isToday: false, initial: { seconds: 60 } },
    ],
  ])('payload %#', (form, want) => {
    expect(JSON.parse(formPayload(form, '2025-06-15', T0))).toEqual(want);
  });

  it.each([
    ['{"day":"2025-06-01","seconds":60,"notes":"n","project_id":"p","activity_id":null}', { day: '2025-06-01', seed: { seconds: 60, notes: 'n', project_id: 'p' } }],
    ['{"day":"2025-06-01","seconds":"x","notes":5}', { day: '2025-06-01', seed: {} }],
    ['not json', null],
    ['[1]', null],
    ['{"seconds":1}', null],
  ])('deep link %s', (text, want) => {
    expect(parseEntryLink(text)).toEqual(want);
  });
});

describe('deep links', () => {
  let s: ReturnType<typeof setup>;
  beforeEach(() => {
    s = setup();
  });
  it('open the form on the link’s day with its values', async () => {
    s.store.bridge.on('take_entry_link', () => '{"day":"2025-06-01","seconds":3600,"project_id":"p"}');
    await s.controller.takeEntryLink();
    expect(s.controller.state).toMatchObject({ selectedDay: '2025-06-01', weekAnchor: '2025-06-01' });
    const [{ payload }] = s.store.bridge.callsOf('show_entry_form');
    expect(JSON.parse(payload as string)).toEqual({ day: '2025-06-01', isToday: false, initial: { seconds: 3600, project_id: 'p' } });
  });
});
