// The popover's timer controller and watchers over an in-memory store, a fake bridge and a fake clock.
import { nativeCommands } from '../../native/commands';
import type { Block, BubbleRequest, StoreRow, TrackerRule } from '../../native/types';
import { MemoryStore } from '../../popover/testing/memoryStore';
import { TimerController } from '../../popover/timerController';
import { rule } from '../../tracker/testing/fixtures';
import { dayOf } from '../../util/calendar';
import { AutotrackerRuntime } from '../runtime';
import { FakeClock, settle } from './fakeClock';

// 2025-06-16 09:00 in Europe/Berlin, a Monday.
export const T0 = Date.UTC(2025, 5, 16, 7, 0, 0) / 1000;

export interface HarnessOptions {
  settings?: Record<string, string>;
  rules?: Partial<TrackerRule>[];
  parallel?: boolean;
  start?: number;
}

export function harness(options: HarnessOptions = {}) {
  const store = new MemoryStore();
  const clock = new FakeClock((options.start ?? T0) * 1000);
  const b = store.bridge;
  const state = {
    rules: (options.rules ?? []).map((r, i) => rule({ id: `r${i + 1}`, auto_start: 1, position: i, ...r })),
    current: null as Block | null,
    openApps: [] as string[] | null,
    idle: 0 as number | null,
    activity: [] as StoreRow[],
    bubbles: [] as BubbleRequest[],
    shown: [] as { id: string; kind: string }[],
  };
  let bubbleIds = 0;
  b.on('tracker_rules', () => state.rules)
    .on('activity_current', () => state.current)
    .on('activity_open_apps', () => state.openApps)
    .on('idle_seconds', () => state.idle)
    .on('activity_for_range', () => state.activity)
    .on('cache_get', ({ kind }) => (kind === 'project' ? [{ id: 'P', label: 'Audit', sub: '' }] : []))
    .on('notify', ({ bubble }) => {
      const posted = bubble as BubbleRequest;
      state.bubbles.push(posted);
      state.shown = [...state.shown.filter((s) => s.kind !== posted.kind), { id: `b${++bubbleIds}`, kind: posted.kind }];
      return null;
    })
    .on('notifications', () => state.shown)
    .on('notify_dismiss', ({ id }) => void (state.shown = state.shown.filter((s) => s.id !== id)));
  store.settings.set('tracker_enabled', '1');
  if (options.parallel) {
    store.settings.set('account_parallel_timers', '1');
    store.settings.set('multiple_timers', '1');
  }
  for (const [k, v] of Object.entries(options.settings ?? {})) store.settings.set(k, v);
  let ids = 0;
  const newId = () => `E${String(++ids).padStart(3, '0')}`;
  const today = () => dayOf(clock.date());
  const commands = nativeCommands(b);
  const controller = new TimerController({
    commands,
    now: () => clock.now(),
    today,
    newId,
    syncStatus: async () => ({ offline: false, pending: 0, conflicts: [] }),
    onSignedOut: () => undefined,
    clearIdleKept: () => runtime.clearIdleKept(),
  });
  const runtime = new AutotrackerRuntime({ bridge: b, commands, timers: controller, clock, today, newId });
  let reloads = 0;
  controller.subscribe((s) => {
    const reloaded = s.reloads !== reloads;
    reloads = s.reloads;
    runtime.onTimers(s.primary, reloaded);
  });
  runtime.setSignedIn(true);
  // The popover's clock tick.
  clock.every(1000, () => controller.tick());

  const block = (app: string, title = '', url = ''): Block => ({ appKey: app.toLowerCase(), app, title, url, startedAt: clock.now() });
  return {
    store,
    clock,
    controller,
    runtime,
    state,
    async ready() {
      await controller.load();
      await runtime.start();
      await runtime.readSnapshot();
      await settle();
    },
    /** The window in front changes. */
    async front(app: string, title = '', url = '') {
      state.current = block(app, title, url);
      b.deliver('activity-block', state.current);
      await settle();
      await runtime.autotracker.queue.idle();
      await settle();
    },
    async close(kind: string, action: string | null) {
      b.deliver('notification-closed', { id: 'x', kind, action });
      await settle();
      await runtime.autotracker.queue.idle();
      await settle();
    },
    running: () => store.list().filter((e) => e.started_at != null && e.ended_at == null && e.deleted === 0),
    live: () => store.list().filter((e) => e.deleted === 0),
    kinds: () => state.bubbles.map((x) => x.kind),
    book: () => controller.book.state,
  };
}
