// The popover's hook for its watchers: one runtime for the page's life, fed by the timer
// controller's state and the signed-in state.
import { useEffect, useMemo } from 'preact/hooks';
import type { NativeBridge } from '../native/bridge';
import type { Commands } from '../native/commands';
import type { TimerController } from '../popover/timerController';
import { windowClock, type Clock } from './clock';
import { AutotrackerRuntime } from './runtime';

export interface RuntimeServices {
  bridge: NativeBridge;
  commands: Commands;
  today(): string;
  newId(): string;
  clock?: Clock;
}

export function usePopoverRuntime(
  s: RuntimeServices,
  controller: TimerController,
  signedIn: boolean | null,
  hold: { current: AutotrackerRuntime | null },
): AutotrackerRuntime {
  const runtime = useMemo(() => {
    const made = new AutotrackerRuntime({
      bridge: s.bridge,
      commands: s.commands,
      timers: controller,
      clock: s.clock ?? windowClock,
      today: s.today,
      newId: s.newId,
    });
    hold.current = made;
    return made;
  }, []);
  useEffect(() => {
    void runtime.start();
    let reloads = controller.state.reloads;
    const stop = controller.subscribe((state) => {
      const reloaded = state.reloads !== reloads;
      reloads = state.reloads;
      runtime.onTimers(state.primary, reloaded);
    });
    runtime.onTimers(controller.state.primary, false);
    return () => {
      stop();
      runtime.dispose();
    };
  }, []);
  useEffect(() => runtime.setSignedIn(signedIn === true), [signedIn]);
  return runtime;
}
