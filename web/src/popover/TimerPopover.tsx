// The popover `main`: the running timer or timers, the sync note and conflicts, the week, and the
// popover's side of the entry-form protocol. Every write goes through the controller.
import type { ComponentChildren } from 'preact';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { errorText, subscribe, type NativeBridge } from '../native/bridge';
import type { Commands } from '../native/commands';
import type { CacheRow, Entry } from '../native/types';
import type { SessionClient } from '../session/session';
import type { FormResult } from '../shell/entryChannel';
import { entryClose, entrySave, entrySaved } from '../shell/entryChannel';
import { weekDays } from '../util/calendar';
import { formatHours } from '../util/duration';
import { isMac, isTextField, undoChord } from '../util/keyboard';
import type { AutotrackerRuntime } from '../autotracker/runtime';
import { usePopoverRuntime } from '../autotracker/usePopoverRuntime';
import type { Clock } from '../autotracker/clock';
import { startClock } from './clock';
import { clockTexts, useDrawnState } from './drawnState';
import { TimerController, type TimerState } from './timerController';
import { WeekView } from './WeekView';
import { useWeekMenus, type WeekMenuServices } from './weekMenus';
import { emptyLookups, entryRows, liveDayTotals, lookupsOf, type Lookups } from './weekModel';
import './popover.css';

export interface SyncView {
  offline: boolean;
  pending: number;
  conflicts: Entry[];
}

export interface PopoverServices extends WeekMenuServices {
  bridge: NativeBridge;
  commands: Commands;
  session: Pick<SessionClient, 'hasSession' | 'announceSessionChanged'>;
  syncStatus(): Promise<SyncView | null>;
  refreshPickerNow(): Promise<boolean>;
  /** The conflict panel of the sync view; it reports a finished answer through `onChanged`. */
  conflicts?(view: SyncView, onChanged: () => void): ComponentChildren;
  now(): number;
  today(): string;
  newId(): string;
  /** Starts the repeating pass timer; the returned function re-arms it for focus and timer state. */
  passTimer?(onTick: () => void): { update(focused: boolean, primaryRunning: boolean): void; stop(): void };
  /** The watchers' clock and timers (the window's by default). */
  clock?: Clock;
}

const startSync: SyncView = { offline: false, pending: 0, conflicts: [] };

function useController(s: PopoverServices, onSignedOut: () => void, textsOf: (state: TimerState) => string) {
  const watchers = useRef<AutotrackerRuntime | null>(null);
  const controller = useMemo(
    () =>
      new TimerController({
        commands: s.commands,
        now: s.now,
        today: s.today,
        newId: s.newId,
        syncStatus: s.syncStatus,
        onSignedOut,
        clearIdleKept: () => watchers.current?.clearIdleKept(),
      }),
    [],
  );
  return [controller, useDrawnState(controller, textsOf), watchers] as const;
}

/** A press on the card's background (no control, not the entry list) drags the window. */
export function startsDrag(target: EventTarget | null): boolean {
  const element = target instanceof Element ? target : null;
  return element != null && element.closest('button, input, textarea, select, a, [role="listitem"], [data-no-drag]') == null;
}

function restartEntrance(app: HTMLElement | null) {
  const body = document.body;
  body.classList.remove('window--entering');
  app?.classList.remove('app--showing');
  void body.offsetWidth;
  body.classList.add('window--entering');
  app?.classList.add('app--showing');
}

export function TimerPopover({ services: s }: { services: PopoverServices }) {
  const [signedIn, setSignedIn] = useState<boolean | null>(null);
  const [onboarded, setOnboarded] = useState(true);
  const [detached, setDetached] = useState(false);
  const [framed, setFramed] = useState(false);
  const [focused, setFocused] = useState(() => document.hasFocus());
  const [refreshing, setRefreshing] = useState(false);
  // The sync view a forced refresh failed against: the note says offline until a pass replaces it.
  const [offlineAgainst, setOfflineAgainst] = useState<{ view: unknown } | null>(null);
  const [lookups, setLookups] = useState<Lookups>(emptyLookups);
  const [week, setWeek] = useState<Map<string, Entry[]>>(new Map());
  const weekRef = useRef(week);
  weekRef.current = week;
  const appRef = useRef<HTMLElement>(null);

  const signOut = useCallback(() => {
    controller.resetSync();
    setSignedIn(false);
    void s.session.announceSessionChanged().catch(() => undefined);
  }, []);
  const [controller, state, watchers] = useController(s, () => signOut(), (st) => clockTexts(st, weekRef.current));
  const runtime = usePopoverRuntime(s, controller, signedIn, watchers);

  const readSettings = useCallback(async () => {
    const onboarding = await s.commands.settingGet('onboarding_done').catch(() => null);
    setOnboarded(onboarding === '1');
    void runtime.readSnapshot();
  }, []);
  const readSession = useCallback(async () => {
    await readSettings();
    const yes = await s.session.hasSession().catch(() => false);
    if (!yes) controller.resetSync();
    setSignedIn(yes);
  }, []);

  // Load, in this order of issue.
  useEffect(() => {
    void controller.load();
    void readSession();
    void s.commands.windowDetached().then(setDetached, () => undefined);
    controller.setOpenForm(null);
    void controller.takeEntryLink();
  }, []);

  // Native events addressed to the popover.
  useEffect(() => {
    const on = <T,>(event: string, cb: (payload: T) => void) => subscribe<T>(s.bridge, event, cb);
    const stops = [
      on('tray-stop', () => void controller.trayStop()),
      on('hotkey', () => void controller.hotkey()),
      on('refresh-picker', () => void refreshPicker()),
      on('session-changed', () => void readSession()),
      on<boolean>('detached', (v) => setDetached(v === true)),
      on<boolean>('window-framed', (v) => setFramed(v === true)),
      on<number>('anchor-right', (v) => {
        if (typeof v === 'number' && Number.isFinite(v)) document.documentElement.style.setProperty('--anchor-right', `${v}px`);
      }),
      on('window-shown', () => restartEntrance(appRef.current)),
      on('entry:link', () => void controller.takeEntryLink()),
      on<{ token: number; input: FormResult } | null>(entrySave, (message) => {
        if (!message || typeof message !== 'object' || !message.input) return;
        const { token } = message;
        controller.saveFromForm(message.input).then(
          () => s.bridge.emitTo('entry', entrySaved, { token, error: null }),
          (error) => s.bridge.emitTo('entry', entrySaved, { token, error: errorText(error) }),
        ).catch(() => undefined);
      }),
      on(entryClose, () => controller.setOpenForm(null)),
    ];
    return () => stops.forEach((stop) => stop());
  }, []);

  const refreshPicker = async () => {
    setRefreshing(true);
    const ok = await s.refreshPickerNow().catch(() => false);
    if (ok) await controller.reloadRunning();
    setOfflineAgainst(ok ? null : { view: controller.state.sync });
    setRefreshing(false);
  };

  // Keys of the popover: forced picker refresh and undo.
  useEffect(() => {
    const mac = isMac(navigator.userAgent);
    const onKey = (e: KeyboardEvent) => {
      if ((e.metaKey || e.ctrlKey) && e.key.toLowerCase() === 'r') {
        e.preventDefault();
        void refreshPicker();
      } else if (undoChord(e, mac) === 'undo' && !isTextField(document.activeElement)) {
        e.preventDefault();
        void controller.undoLast();
      }
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, []);

  // Window focus, the card width, the clock and the day rollover.
  useEffect(() => {
    const gained = () => {
      setFocused(true);
      void readSettings();
      void controller.syncAndReload();
    };
    const lost = () => setFocused(false);
    const sized = () => document.documentElement.style.setProperty('--card-w', `${window.innerWidth}px`);
    sized();
    window.addEventListener('focus', gained);
    window.addEventListener('blur', lost);
    window.addEventListener('resize', sized);
    const stopClock = startClock(controller);
    if (document.visibilityState === 'visible') restartEntrance(appRef.current);
    return () => {
      window.removeEventListener('focus', gained);
      window.removeEventListener('blur', lost);
      window.removeEventListener('resize', sized);
      stopClock();
    };
  }, []);

  useEffect(() => {
    document.body.classList.toggle('window--detached', detached);
    document.body.classList.toggle('window--attached', !detached);
    document.body.classList.toggle('window--framed', framed);
  }, [detached, framed]);

  // Signed in: passes, lookups and the walkthrough.
  useEffect(() => {
    if (!signedIn) return;
    if (!onboarded) {
      void s.commands.openGetStarted().catch(() => undefined);
      void s.commands.hideWindow().catch(() => undefined);
    }
    void controller.syncAndReload();
  }, [signedIn]);

  // Followed while hidden too: the pass interval does not wait for the popover to draw.
  const [primaryRunning, setPrimaryRunning] = useState(() => controller.state.primary != null);
  useEffect(() => controller.subscribe((st) => setPrimaryRunning(st.primary != null)), [controller]);
  const passTimerRef = useRef<{ update(f: boolean, p: boolean): void } | null>(null);
  useEffect(() => {
    if (!signedIn || !s.passTimer) return;
    const timer = s.passTimer(() => void controller.syncAndReload());
    timer.update(focused, primaryRunning);
    passTimerRef.current = timer;
    return () => {
      timer.stop();
      passTimerRef.current = null;
    };
  }, [signedIn]);
  useEffect(() => passTimerRef.current?.update(focused, primaryRunning), [focused, primaryRunning]);

  useEffect(() => {
    if (!signedIn) return;
    let live = true;
    const rows = (p: Promise<CacheRow[]>) => p.catch(() => null);
    void Promise.all([rows(s.commands.allProjects()), rows(s.commands.cacheGet('activity'))]).then(([projects, activities]) => {
      if (!live) return;
      setLookups((old) => lookupsOf(projects ?? [...old.projects.values()], activities ?? [...old.activities.values()]));
    });
    return () => {
      live = false;
    };
  }, [signedIn, state.reloads]);

  // Asked for before the next paint rather than after it: browsing a week waits one frame less.
  useLayoutEffect(() => {
    if (!signedIn) return;
    let live = true;
    const days = weekDays(state.weekAnchor);
    void Promise.all(days.map((d) => s.commands.entriesForDay(d).catch(() => [] as Entry[]))).then((lists) => {
      if (live) setWeek(new Map(days.map((d, i) => [d, lists[i]])));
    });
    return () => {
      live = false;
    };
  }, [signedIn, state.weekAnchor, state.selectedDay, state.reloads]);

  const running = [...(state.primary ? [state.primary] : []), ...state.parallel];
  const liveWeek = useMemo(() => {
    // The running timers replace their stored rows, so the clock moves in the list too.
    const byId = new Map(running.map((r) => [r.id, r]));
    return new Map([...week].map(([d, list]) => [d, list.map((e) => byId.get(e.id) ?? e)]));
  }, [week, state.primary, state.parallel]);
  const totals = liveDayTotals(liveWeek, running, state.now);
  const rows = entryRows(liveWeek.get(state.selectedDay) ?? [], lookups, state.now);
  const projectName = (id: string) => lookups.projects.get(id)?.label ?? id;
  const { weekProps, menus } = useWeekMenus(s, controller, state, lookups);

  const appClass = ['app', detached ? 'app--detached' : 'app--anchored', framed ? 'app--framed' : '']
    .filter(Boolean)
    .join(' ');

  if (signedIn === null) return <main class={appClass} ref={appRef} />;

  const header =
    signedIn && state.primary && state.parallel.length === 0 ? (
      <div class="timer-head">
        <div class="timer-clock" role="timer">
          {formatHours(state.now - (state.primary.started_at ?? state.now))}
        </div>
        <div class="timer-what">
          <div class="timer-project" title={projectName(state.primary.project_id)}>
            {projectName(state.primary.project_id)}
          </div>
          {state.primary.notes && <div class="note timer-notes">{state.primary.notes}</div>}
        </div>
        <button type="button" class="primary timer-stop" onClick={() => void controller.stopTimer()}>
          Stop
        </button>
      </div>
    ) : !signedIn ? (
      <div class="timer-head">
        <div class="timer-clock timer-clock--empty" />
      </div>
    ) : null;

  return (
    <main
      class={appClass}
      ref={appRef}
      onMouseDown={(e) => {
        if (e.button === 0 && startsDrag(e.target)) void s.bridge.invoke('fw:window.start_dragging').catch(() => undefined);
      }}
    >
      {header}
      {signedIn && running.length > 0 && state.parallel.length > 0 && (
        <div class="timers" role="list">
          {running.map((e) => (
            <div class="timers-row" role="listitem" key={e.id}>
              <span class="timers-name" title={projectName(e.project_id)}>
                {projectName(e.project_id)}
              </span>
              <span class="timers-clock">{e.started_at == null ? '0.00' : formatHours(state.now - e.started_at)}</span>
              <button type="button" class="small" onClick={() => void controller.stopTimer(undefined, e)}>
                Stop
              </button>
            </div>
          ))}
        </div>
      )}
      {state.error && (
        <p class="err" role="alert">
          {state.error}
        </p>
      )}
      {refreshing && <p class="note">Refreshing projects and activities…</p>}
      {signedIn && onboarded && (
        <>
          {s.conflicts?.(
            offlineAgainst?.view === state.sync
              ? { ...((state.sync as SyncView) ?? startSync), offline: true }
              : ((state.sync as SyncView) ?? startSync),
            () => void controller.syncAndReload(),
          )}
          <WeekView
            today={state.today}
            weekAnchor={state.weekAnchor}
            selectedDay={state.selectedDay}
            totals={totals}
            rows={rows}
            onSelectDay={(day) => controller.selectDay(day)}
            onWeek={(anchor, day) => controller.selectDay(day, anchor)}
            onResume={(row) => void controller.resumeEntry(row.entry)}
            onStop={(row) => {
              const timer = running.find((r) => r.id === row.id);
              if (timer) void controller.stopTimer(undefined, timer);
            }}
            onEdit={(row) => controller.setOpenForm({ day: row.entry.spent_on, entry: row.entry, seed: null })}
            onAdd={() => controller.setOpenForm({ day: state.selectedDay, entry: null, seed: null })}
            onSettings={() => void s.commands.openSettings().catch(() => undefined)}
            {...weekProps}
          />
          {menus}
        </>
      )}
      {signedIn === false && (
        <div class="signed-out">
          <p class="note">Not signed in.</p>
          <button type="button" class="accent" onClick={() => void s.commands.openWelcome().catch(() => undefined)}>
            Sign in
          </button>
        </div>
      )}
    </main>
  );
}
