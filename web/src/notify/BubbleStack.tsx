// The `notify` window: draws the bubbles the shell sends, reports the height they need, and sends
// the user's answers back. The shell owns the queue; this view never removes a bubble itself.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { subscribe, type NativeBridge } from '../native/bridge';
import type { Bubble } from '../native/types';
import './bubbles.css';

const isBubbleList = (value: unknown): value is Bubble[] => Array.isArray(value);

/** The bubbles worth drawing: those with an id, each drawn once per id. */
function drawable(list: Bubble[]): Bubble[] {
  return list.filter((b) => typeof b?.id === 'string' && b.id !== '');
}

interface Props {
  bridge: NativeBridge;
}

export function BubbleStack({ bridge }: Props) {
  const [bubbles, setBubbles] = useState<Bubble[]>([]);
  const column = useRef<HTMLDivElement>(null);
  const fades = useRef(new Map<string, ReturnType<typeof setTimeout>>());

  useEffect(() => {
    let live = true;
    const replace = (value: unknown) => {
      if (live) setBubbles(isBubbleList(value) ? drawable(value) : []);
    };
    bridge.invoke('notifications').then(replace, () => replace([]));
    const stop = subscribe(bridge, 'notifications', replace);
    return () => {
      live = false;
      stop();
    };
  }, [bridge]);

  // Height after every change of the list, before the frame is painted, and whenever the column
  // changes size (a text wrapping after fonts load).
  useLayoutEffect(() => {
    const element = column.current;
    if (!element) return;
    const report = () => {
      void bridge.invoke('notify_resize', { height: Math.ceil(element.getBoundingClientRect().height) }).catch(() => undefined);
    };
    report();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(report);
    observer.observe(element);
    return () => observer.disconnect();
  }, [bridge, bubbles]);

  // One fade timer per id, started when the bubble is first drawn, cancelled when it leaves first.
  useEffect(() => {
    const timers = fades.current;
    const ids = new Set(bubbles.map((b) => b.id));
    for (const [id, timer] of timers) {
      if (!ids.has(id)) {
        clearTimeout(timer);
        timers.delete(id);
      }
    }
    for (const bubble of bubbles) {
      if (timers.has(bubble.id) || !(typeof bubble.fadeMs === 'number' && bubble.fadeMs > 0)) continue;
      timers.set(
        bubble.id,
        setTimeout(() => void bridge.invoke('notify_dismiss', { id: bubble.id }).catch(() => undefined), bubble.fadeMs),
      );
    }
  }, [bridge, bubbles]);

  useEffect(() => () => fades.current.forEach((timer) => clearTimeout(timer)), []);

  const dismiss = (id: string) => void bridge.invoke('notify_dismiss', { id }).catch(() => undefined);
  const act = (id: string, action: string) => void bridge.invoke('notify_action', { id, action }).catch(() => undefined);

  return (
    <div class="bubble-stack" ref={column}>
      {bubbles.map((bubble) => (
        <section key={bubble.id} class="bubble" aria-label={bubble.title}>
          <button type="button" class="bubble-dismiss" aria-label="Dismiss" title="Dismiss" onClick={() => dismiss(bubble.id)}>
            <svg viewBox="0 0 10 10" width="8" height="8" aria-hidden="true">
              <path d="M1 1 9 9M9 1 1 9" stroke="currentColor" stroke-width="1.6" stroke-linecap="round" />
            </svg>
          </button>
          <h2 class="bubble-title">{bubble.title}</h2>
          <p class="note bubble-body">{bubble.body}</p>
          {(bubble.actions ?? []).length > 0 && (
            <div class="bubble-actions">
              {(bubble.actions ?? []).map((action) => (
                <button type="button" key={action.id} class={action.primary ? 'accent' : undefined} onClick={() => act(bubble.id, action.id)}>
                  {action.label}
                </button>
              ))}
            </div>
          )}
        </section>
      ))}
    </div>
  );
}
