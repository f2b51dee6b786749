// Which controller states the popover draws. A state that differs from the drawn one only in `now`
// is drawn when a clock text of the page changes (hours with two decimals move every 36 s), and
// nothing is drawn while the page is hidden: it draws the latest state when it shows again.
import { useEffect, useState } from 'preact/hooks';
import type { Entry } from '../native/types';
import { formatHours } from '../util/duration';
import type { TimerController, TimerState } from './timerController';
import { liveDayTotals } from './weekModel';

export function onlyClockMoved(drawn: TimerState, next: TimerState): boolean {
  return (Object.keys(next) as (keyof TimerState)[]).every((key) => key === 'now' || drawn[key] === next[key]);
}

/** Every clock text the popover shows for `state`: the timers' clocks, the day totals and the week's. */
export function clockTexts(state: TimerState, week: Map<string, Entry[]>): string {
  const running = [...(state.primary ? [state.primary] : []), ...state.parallel];
  const clocks = running.map((e) => (e.started_at == null ? '' : formatHours(state.now - e.started_at)));
  const totals = [...liveDayTotals(week, running, state.now).values()];
  return [...clocks, ...totals.map(formatHours), formatHours(totals.reduce((sum, t) => sum + t, 0))].join(' ');
}

export function useDrawnState(controller: TimerController, textsOf: (state: TimerState) => string): TimerState {
  const [drawn, setDrawn] = useState(controller.state);
  useEffect(() => {
    let shown = drawn;
    let shownTexts = textsOf(shown);
    const hidden = () => document.visibilityState === 'hidden';
    const draw = (state: TimerState) => {
      shown = state;
      shownTexts = textsOf(state);
      setDrawn(state);
    };
    const changed = (state: TimerState) => {
      if (hidden() || (onlyClockMoved(shown, state) && textsOf(state) === shownTexts)) return;
      draw(state);
    };
    const showing = () => {
      if (!hidden() && controller.state !== shown) draw(controller.state);
    };
    const unsubscribe = controller.subscribe(changed);
    document.addEventListener('visibilitychange', showing);
    showing();
    return () => {
      unsubscribe();
      document.removeEventListener('visibilitychange', showing);
    };
  }, [controller]);
  return drawn;
}
