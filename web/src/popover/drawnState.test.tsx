import { act, cleanup, render } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { nativeCommands } from '../native/commands';
import { emptyTarget } from '../native/types';
import type { Scheduler } from '../sync/cadence';
import { startClock } from './clock';
import { clockTexts, useDrawnState } from './drawnState';
import { MemoryStore } from './testing/memoryStore';
import { TimerController, type TimerState } from './timerController';

const T0 = 1_750_000_000;

function setup() {
  const store = new MemoryStore();
  let now = T0;
  const controller = new TimerController({
    commands: nativeCommands(store.bridge),
    now: () => now,
    today: () => '2025-06-15',
    newId: () => '01CLOCK',
    syncStatus: async () => ({ offline: false, pending: 0, conflicts: [] }),
    onSignedOut: () => undefined,
  });
  const start = () => controller.startTimer({ ...emptyTarget, project_id: 'p1' });
  return { store, controller, start, advance: (s: number) => (now += s) };
}

function fakeScheduler() {
  const armed = new Map<number, number>();
  let next = 0;
  const scheduler: Scheduler = {
    setInterval: (_callback, ms) => {
      armed.set(++next, ms);
      return next;
    },
    clearInterval: (handle) => armed.delete(handle as number),
  };
  return { scheduler, intervals: () => [...armed.values()].sort((a, b) => a - b) };
}

function setHidden(hidden: boolean) {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
  document.dispatchEvent(new Event('visibilitychange'));
}

afterEach(() => {
  cleanup();
  setHidden(false);
});

describe('the clock', () => {
  it('ticks once a second only while a timer shows, and looks at the day once a minute', async () => {
    const { controller, start } = setup();
    const { scheduler, intervals } = fakeScheduler();
    const stop = startClock(controller, scheduler);
    expect(intervals()).toEqual([60_000]);
    await start();
    expect(intervals()).toEqual([1000, 60_000]);
    await controller.stopTimer();
    expect(intervals()).toEqual([60_000]);
    stop();
    expect(intervals()).toEqual([]);
  });
});

describe('what the popover draws', () => {
  function mount(controller: TimerController) {
    const drawn: TimerState[] = [];
    function Probe() {
      drawn.push(useDrawnState(controller, (st) => clockTexts(st, new Map())));
      return null;
    }
    render(<Probe />);
    return drawn;
  }

  it('draws a tick only when a clock text changes, and nothing while hidden until it shows again', async () => {
    const { controller, start, advance, store } = setup();
    const drawn = mount(controller);
    await act(async () => void (await start()));
    const afterStart = drawn.length;
    for (let i = 0; i < 17; i++) {
      advance(1);
      await act(() => controller.tick());
    }
    expect(drawn.length).toBe(afterStart); // 0.00 until the 18th second
    advance(1);
    await act(() => controller.tick());
    expect(drawn.length).toBe(afterStart + 1);
    expect(drawn.at(-1)!.now).toBe(T0 + 18);
    const trayCalls = store.bridge.callsOf('tray_text').length;

    setHidden(true);
    advance(3600);
    await act(() => controller.tick());
    await act(() => controller.selectDay('2025-06-14'));
    expect(drawn.length).toBe(afterStart + 1);
    expect(store.bridge.callsOf('tray_text').length).toBe(trayCalls + 1); // the tray title still follows

    await act(() => setHidden(false));
    expect(drawn.at(-1)).toBe(controller.state);
    expect(drawn.at(-1)).toMatchObject({ now: T0 + 3618, selectedDay: '2025-06-14' });
  });
});
