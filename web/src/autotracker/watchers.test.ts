import { describe, expect, it } from 'vitest';
import { emptyTarget } from '../native/types';
import { dayBounds } from '../util/calendar';
import { harness, T0 } from './testing/harness';

const target = { ...emptyTarget, project_id: 'P2', activity_id: 'A2' };

async function idleSetup(start = T0) {
  const h = harness({ settings: { idle_minutes: '10' }, start });
  await h.ready();
  const id = (await h.controller.startTimer(target, 'notes'))!;
  return { h, id };
}

const idleBubbles = (h: ReturnType<typeof harness>) => h.state.bubbles.filter((b) => b.kind === 'idle');

describe('idle prompt', () => {
  it('opens past the threshold with since never before the timer’s start, and follows the spoken time', async () => {
    const { h } = await idleSetup();
    h.state.idle = 540;
    await h.clock.advance(20);
    expect(idleBubbles(h)).toEqual([]);
    h.state.idle = 2000;
    await h.clock.advance(20);
    expect(h.runtime.idle.prompt?.since).toBe(T0);
    expect(idleBubbles(h).at(-1)).toMatchObject({ title: 'Still working?', body: 'You have been idle for less than a minute.' });
    await h.clock.advance(60);
    expect(idleBubbles(h).at(-1)?.body).toBe('You have been idle for 1 minute.');
    expect(idleBubbles(h)).toHaveLength(2);
  });

  it('“Discard it” ends the prompt’s timer at since', async () => {
    const { h, id } = await idleSetup();
    await h.clock.advance(1200);
    h.state.idle = 660;
    await h.clock.advance(20);
    await h.close('idle', 'discard');
    expect(h.store.get(id)).toMatchObject({ ended_at: T0 + 1220 - 660, seconds: 560 });
    expect(h.running()).toEqual([]);
  });

  it('“Discard & resume” starts the stopped timer’s own target and notes again', async () => {
    const { h, id } = await idleSetup();
    await h.clock.advance(1200);
    h.state.idle = 700;
    await h.clock.advance(20);
    await h.close('idle', 'resume');
    expect(h.store.get(id)).toMatchObject({ seconds: 520 });
    expect(h.running()).toMatchObject([{ project_id: 'P2', activity_id: 'A2', notes: 'notes', started_at: T0 + 1220 }]);
  });

  it('“Log it separately” books the idle span on the day it began', async () => {
    // The timer starts at 23:00; idle from 23:50:20 is answered at 00:20:20.
    const { h, id } = await idleSetup(T0 + 14 * 3600);
    const [, midnight] = dayBounds('2025-06-16');
    await h.clock.advance(80 * 60);
    h.state.idle = 30 * 60;
    await h.clock.advance(20);
    await h.close('idle', 'separate');
    const now = h.clock.now();
    expect(h.store.get(id)).toMatchObject({ ended_at: midnight - 580, spent_on: '2025-06-16' });
    expect(h.live().filter((e) => e.id !== id)).toMatchObject([
      { project_id: 'P2', activity_id: 'A2', spent_on: '2025-06-16', started_at: midnight - 580, ended_at: now, seconds: now - midnight + 580, notes: '' },
    ]);
  });

  it('“Keep” holds the prompt back until the user was active again', async () => {
    const { h } = await idleSetup();
    h.state.idle = 700;
    await h.clock.advance(20);
    await h.close('idle', 'keep');
    await h.clock.advance(120);
    expect(h.runtime.idle.prompt).toBeNull();
    h.state.idle = 3;
    await h.clock.advance(20);
    h.state.idle = 650;
    await h.clock.advance(20);
    expect(h.runtime.idle.prompt).not.toBeNull();
  });

  it('belongs to its timer: closes when it stops, and a late answer touches no other timer', async () => {
    const { h, id } = await idleSetup();
    h.state.idle = 700;
    await h.clock.advance(20);
    expect(h.state.shown.map((s) => s.kind)).toEqual(['idle']);
    await h.controller.stopTimer();
    h.state.idle = 0;
    const other = await h.controller.startTimer({ ...emptyTarget, project_id: 'P3' }, '');
    await h.clock.advance(1);
    expect(h.state.shown).toEqual([]);
    await h.close('idle', 'discard');
    expect(h.store.get(other!)).toMatchObject({ ended_at: null });
    expect(h.store.get(id)).toMatchObject({ seconds: 20 });
  });

  it('polls every 20 s while its timer runs, however often its record is reloaded', async () => {
    const { h } = await idleSetup();
    const polls = () => h.store.bridge.callsOf('idle_seconds').length;
    const before = polls();
    for (let i = 0; i < 8; i++) {
      await h.controller.reloadRunning();
      await h.clock.advance(15);
    }
    expect(polls() - before).toBe(6);
  });

  it('sees a sleep by the wall-clock gap and asks once with the real away time', async () => {
    const { h, id } = await idleSetup();
    h.state.idle = 30;
    await h.clock.advance(100);
    h.clock.sleep(3600);
    h.state.idle = 2;
    await h.clock.advance(20);
    expect(h.runtime.idle.prompt?.since).toBe(T0 + 100 - 30);
    await h.clock.advance(40);
    await h.close('idle', 'discard');
    expect(h.store.get(id)).toMatchObject({ seconds: 70 });
  });

  it('stops watching for good once idle time cannot be measured', async () => {
    const { h } = await idleSetup();
    h.state.idle = null;
    await h.clock.advance(20);
    const asked = h.store.bridge.callsOf('idle_seconds').length;
    h.state.idle = 5000;
    await h.clock.advance(600);
    expect(h.store.bridge.callsOf('idle_seconds')).toHaveLength(asked);
    expect(h.runtime.idle.prompt).toBeNull();
  });
});

describe('reminders', () => {
  const reminders = (h: ReturnType<typeof harness>) => h.kinds().filter((k) => k === 'reminder').length;

  it('checks every 60 s and reminds once per window while no primary timer runs', async () => {
    const h = harness({ settings: { remind_at: '09:02' } });
    await h.ready();
    await h.clock.advance(60);
    expect(reminders(h)).toBe(0);
    await h.clock.advance(60);
    expect(reminders(h)).toBe(1);
    expect(h.store.settings.get('remind_last')).toBe(String(T0 + 120));
    expect(h.state.bubbles.at(-1)).toMatchObject({ title: 'No timer is running', fadeMs: 10_000 });
    await h.clock.advance(3600);
    expect(reminders(h)).toBe(1);
  });

  it('still reminds with only parallel timers, never with a primary one', async () => {
    const h = harness({ settings: { remind_at: '09:00', remind_every: '30' } });
    await h.ready();
    await h.controller.startTimer({ ...emptyTarget, project_id: 'P' }, '', true);
    expect(reminders(h)).toBe(1);
    await h.controller.startTimer({ ...emptyTarget, project_id: 'Q' }, '', false);
    await h.clock.advance(3600);
    expect(reminders(h)).toBe(1);
  });

  it('reminds once on waking from a sleep that missed several reminders', async () => {
    const h = harness({ settings: { remind_at: '09:00', remind_until: '18:00', remind_every: '30' } });
    await h.ready();
    expect(reminders(h)).toBe(1);
    h.clock.sleep(3 * 3600);
    await h.clock.advance(60);
    expect(reminders(h)).toBe(2);
    await h.clock.advance(29 * 60);
    expect(reminders(h)).toBe(2);
    await h.clock.advance(60);
    expect(reminders(h)).toBe(3);
  });

  it('counts a last reminder in the future as none', async () => {
    const h = harness({ settings: { remind_at: '09:00', remind_last: String(T0 + 86_400) } });
    await h.ready();
    expect(reminders(h)).toBe(1);
  });
});

describe('suggestions', () => {
  const terminal = (from: number) =>
    [0, 1, 2].map((i) => ({
      id: from + i,
      app_key: 'term',
      app: 'Terminal',
      title: '',
      url: '',
      keys: 0,
      clicks: 0,
      started_at: from + i * 540,
      ended_at: from + i * 540 + 240,
    }));

  it('offers the best unmatched activity once, snoozes it, and considers the next one 1,800 s later', async () => {
    const h = harness({ rules: [{ term: 'alpha' }] });
    h.state.activity = terminal(T0 - 7200);
    await h.ready();
    await h.front('Mail');
    expect(h.kinds()).toEqual(['suggest:app:term']);
    expect(h.state.bubbles[0]).toMatchObject({ title: 'Track Terminal?', body: '3 times today, 0.20 in all, and no tracking rule covers it.' });
    expect(JSON.parse(h.store.settings.get('suggest_snoozed')!)).toEqual([{ key: 'app:term', until: T0 + 86_400, times: 1 }]);
    await h.clock.advance(1800);
    await h.front('Mail', 'still outstanding');
    expect(h.kinds()).toHaveLength(1);
    await h.close('suggest:app:term', 'never');
    expect(JSON.parse(h.store.settings.get('suggest_ignored')!)).toEqual([{ key: 'app:term', label: 'Terminal' }]);
    h.state.activity = [...terminal(T0 - 7200), ...terminal(T0 - 3600).map((r) => ({ ...r, id: r.id + 100, app_key: 'ed', app: 'Editor' }))];
    await h.front('Alpha');
    await h.front('Mail', 'after the close');
    expect(h.kinds()).toEqual(['suggest:app:term', 'suggest:app:ed']);
    await h.close('suggest:app:ed', 'notnow');
    await h.clock.advance(1799);
    h.state.activity = terminal(T0 - 7200).map((r) => ({ ...r, app_key: 'x', app: 'X' }));
    await h.front('Mail', 'too soon');
    expect(h.kinds()).toHaveLength(2);
  });
});
