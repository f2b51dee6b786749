import { describe, expect, it } from 'vitest';
import { emptyTarget } from '../native/types';
import { harness, T0 } from './testing/harness';

const alpha = { term: 'alpha', project_id: 'PA' };
const beta = { term: 'beta', project_id: 'PB' };

describe('starting', () => {
  it('waits the minimum time, restarted by every block, and starts only when the block in front still matches', async () => {
    const h = harness({ rules: [alpha], settings: { tracker_min_seconds: '60' } });
    await h.ready();
    await h.front('Alpha');
    await h.clock.advance(30);
    await h.front('Alpha', 'another title');
    await h.clock.advance(59);
    expect(h.running()).toEqual([]);
    await h.clock.advance(1);
    expect(h.running()).toMatchObject([{ project_id: 'PA', started_at: T0 + 90, parallel: 0 }]);
    expect(h.book().runningId).toBe(h.running()[0].id);

    const late = harness({ rules: [alpha], settings: { tracker_min_seconds: '60' } });
    await late.ready();
    await late.front('Alpha');
    late.state.current = { appKey: 'mail', app: 'Mail', title: '', url: '', startedAt: T0 };
    await late.clock.advance(60);
    expect(late.running()).toEqual([]);
  });

  it('proposes a rule without auto start; “Start” starts through the queue, a withdrawn proposal’s answer does nothing', async () => {
    const h = harness({ rules: [{ ...alpha, auto_start: 0, project_id: 'P' }] });
    await h.ready();
    await h.front('Alpha');
    expect(h.state.bubbles.at(-1)).toMatchObject({
      kind: 'autostart',
      title: 'Start tracking Audit?',
      body: 'Matched your “alpha” tracking rule.',
    });
    await h.front('Mail');
    await h.close('autostart', 'start');
    expect(h.running()).toEqual([]);
    await h.front('Alpha');
    await h.close('autostart', 'start');
    expect(h.running()).toMatchObject([{ project_id: 'P' }]);
    expect(h.book().runningId).toBe(h.running()[0].id);
  });

  it('never runs two timers when an auto-start rule matches while a proposal waits for its answer', async () => {
    const h = harness({ rules: [{ ...alpha, auto_start: 0 }, { ...beta, when_running: 1 }] });
    await h.ready();
    await h.front('Alpha');
    await h.front('Beta');
    await h.close('autostart', 'start');
    expect(h.running().map((e) => e.project_id)).toEqual(['PB']);
  });

  it('keeps a declined rule quiet while it matches and offers it again 900 s after its last match', async () => {
    const h = harness({ rules: [{ ...alpha, auto_start: 0 }] });
    await h.ready();
    await h.front('Alpha');
    await h.close('autostart', 'ignore');
    const offers = () => h.kinds().filter((k) => k === 'autostart').length;
    for (const title of ['a', 'b']) {
      await h.clock.advance(600);
      await h.front('Alpha', title);
    }
    expect(offers()).toBe(1);
    await h.front('Mail');
    await h.clock.advance(899);
    await h.front('Alpha', 'c');
    expect(offers()).toBe(1);
    await h.front('Mail');
    await h.clock.advance(900);
    await h.front('Alpha');
    expect(offers()).toBe(2);
  });

  it('leaves a timer the user runs alone unless the rule may interrupt it', async () => {
    const h = harness({ rules: [alpha, { term: 'beta', project_id: 'PB', when_running: 1 }] });
    await h.ready();
    const mine = await h.controller.startTimer({ ...emptyTarget, project_id: 'U' }, '');
    await h.front('Alpha');
    expect(h.running().map((e) => e.project_id)).toEqual(['U']);
    expect(h.kinds()).toEqual([]);
    await h.clock.advance(100);
    await h.front('Beta');
    expect(h.store.get(mine!)).toMatchObject({ ended_at: T0 + 100, seconds: 100 });
    expect(h.running()).toMatchObject([{ project_id: 'PB', parallel: 0 }]);
  });

  it('gives rules of one target one timer with the lead rule’s notes', async () => {
    const h = harness({ rules: [{ ...alpha, description: 'lead' }, { term: 'other', project_id: 'PA', description: 'second' }] });
    await h.ready();
    await h.front('Alpha');
    await h.front('Other');
    expect(h.running()).toMatchObject([{ project_id: 'PA', notes: 'lead' }]);
  });
});

describe('handing over', () => {
  /** The autotracker's timer for alpha runs; ten seconds later beta, which may not interrupt, begins. */
  const overlapping = async () => {
    const h = harness({ rules: [alpha, beta] });
    await h.ready();
    await h.front('Alpha');
    const a = h.running()[0].id;
    await h.clock.advance(10);
    await h.front('Beta');
    return { h, a, b: h.book().overlapId! };
  };

  it('runs a rule that may not interrupt beside the main timer and cuts it out when the user returns within the grace', async () => {
    const { h, a, b } = await overlapping();
    expect(h.store.get(b)).toMatchObject({ project_id: 'PB', parallel: 1, started_at: T0 + 10 });
    expect(h.book()).toMatchObject({ runningId: a, overlapAt: T0 + 10 });
    await h.clock.advance(120);
    await h.front('Alpha');
    expect(h.store.get(b)).toMatchObject({ ended_at: T0 + 130, seconds: 120 });
    expect(h.book()).toMatchObject({ runningId: a, overlapId: null, overlapAt: null });
    await h.clock.advance(70);
    await h.controller.stopTimer();
    expect(h.store.get(a)).toMatchObject({ seconds: 80 });
    await h.clock.advance(600);
    expect(h.live()).toHaveLength(2);
  });

  it('hands the main role to the overlap when the grace ends, ending the main timer where the overlap began', async () => {
    const { h, a, b } = await overlapping();
    await h.clock.advance(300);
    await h.front('Beta', 'still');
    await h.clock.advance(300);
    expect(h.store.get(a)).toMatchObject({ ended_at: T0 + 10, seconds: 10 });
    expect(h.store.get(b)).toMatchObject({ ended_at: null, parallel: 0 });
    expect(h.book()).toMatchObject({ runningId: b, overlapId: null });
    expect(h.controller.state.primary?.id).toBe(b);
  });

  /** One timer per matching project: a window matching alpha and gamma runs both. */
  const twoProjects = async () => {
    const h = harness({
      parallel: true,
      settings: { tracker_parallel: '1' },
      rules: [alpha, { term: 'gamma', project_id: 'PC', when_running: 1 }],
    });
    await h.ready();
    await h.front('Alpha', 'gamma');
    return h;
  };

  it('runs one timer per matching project and stops the one whose project no longer matches', async () => {
    const h = await twoProjects();
    expect(h.running().map((e) => [e.project_id, e.parallel])).toEqual([
      ['PA', 0],
      ['PC', 1],
    ]);
    const c = h.book().parallelIds[0];
    await h.clock.advance(60);
    await h.front('Alpha');
    expect(h.running().map((e) => e.project_id)).toEqual(['PA']);
    expect(h.store.get(c)).toMatchObject({ seconds: 60 });
    expect(h.book().parallelIds).toEqual([]);
  });

  it('makes a parallel timer the main one when its rule may interrupt', async () => {
    const h = await twoProjects();
    const [a, c] = h.running().map((e) => e.id);
    await h.clock.advance(30);
    await h.front('Gamma');
    expect(h.store.get(a)).toMatchObject({ seconds: 30 });
    expect(h.book()).toMatchObject({ runningId: c, parallelIds: [] });
    expect(h.running().map((e) => e.id)).toEqual([c]);
  });

  it('keeps each day’s seconds on its day when a timer is handed over after midnight', async () => {
    const h = harness({ rules: [alpha, { ...beta, when_running: 1 }], start: T0 + 14 * 3600 + 50 * 60 });
    await h.ready();
    await h.front('Alpha');
    await h.clock.advance(20 * 60);
    await h.front('Beta');
    expect(h.live().map((e) => [e.project_id, e.spent_on, e.seconds, e.ended_at == null])).toEqual([
      ['PA', '2025-06-16', 600, false],
      ['PA', '2025-06-17', 600, false],
      ['PB', '2025-06-17', 0, true],
    ]);
  });
});

describe('nothing matches', () => {
  const setup = async (openApps: string[] | null = []) => {
    const h = harness({ rules: [alpha], settings: { tracker_stop_no_match: '1' } });
    h.state.openApps = openApps;
    await h.ready();
    await h.front('Alpha');
    await h.clock.advance(100);
    await h.front('Mail');
    return h;
  };

  it('stops the autotracker’s timer when the grace ends', async () => {
    const h = await setup();
    await h.clock.advance(599);
    expect(h.running()).toHaveLength(1);
    await h.clock.advance(1);
    expect(h.live()).toMatchObject([{ seconds: 700, ended_at: T0 + 700 }]);
    expect(h.book().runningId).toBeNull();
  });

  it('keeps it running while an application its rules name is open', async () => {
    const h = await setup(['Files', 'Alpha']);
    await h.clock.advance(3600);
    expect(h.running()).toHaveLength(1);
  });

  it('ends it at the deadline when the grace timer fires late after a sleep', async () => {
    const h = await setup();
    h.clock.sleep(3600);
    await h.clock.advance(600);
    expect(h.live()).toMatchObject([{ ended_at: T0 + 700, seconds: 700 }]);
  });

  it('loses no seconds when the user stops the timer during the grace', async () => {
    const h = await setup();
    await h.clock.advance(50);
    await h.controller.stopTimer();
    await h.clock.advance(600);
    expect(h.live()).toMatchObject([{ seconds: 150, deleted: 0 }]);
  });

  it('a match cancels the grace', async () => {
    const h = await setup();
    await h.clock.advance(300);
    await h.front('Alpha');
    await h.clock.advance(600);
    expect(h.running()).toHaveLength(1);
  });
});
