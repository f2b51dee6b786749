// The page's only door to the native side: the global `window.nativeBridge` injected at document start.

export type Unlisten = () => void;

/** The injected global: its listeners receive {event, payload}; its unlisten may return a promise. */
interface PageGlobal {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, callback: (message: unknown) => void): Promise<() => unknown>;
  emit(event: string, payload?: unknown): Promise<unknown>;
  emitTo(label: string, event: string, payload?: unknown): Promise<unknown>;
}

export interface NativeBridge {
  /** Runs a named command; resolves with its JSON answer or rejects with its plain error text. */
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Registers a listener; the callback receives the event's payload. */
  listen(event: string, callback: (payload: unknown) => void): Promise<Unlisten>;
  /** Sends an event to every window and the native side. */
  emit(event: string, payload?: unknown): Promise<void>;
  /** Sends an event to the window with that label. */
  emitTo(label: string, event: string, payload?: unknown): Promise<void>;
}

declare global {
  interface Window {
    nativeBridge?: PageGlobal;
  }
}

const missing = 'The native bridge is not available.';

function current(): PageGlobal {
  const bridge = typeof window === 'undefined' ? undefined : window.nativeBridge;
  if (!bridge) throw missing;
  return bridge;
}

/** An unlisten that never throws or rejects: a failure while unregistering is swallowed. */
export function quietUnlisten(unlisten: () => unknown): Unlisten {
  return () => {
    try {
      const done = unlisten();
      if (done instanceof Promise) done.catch(() => {});
    } catch {
      /* the listener is gone either way */
    }
  };
}

/** The global bridge, looked up on every call so that a bridge injected later is found. */
export const pageBridge: NativeBridge = {
  invoke: async (command, args) => current().invoke(command, args ?? {}),
  // The injected global hands listeners {event, payload}; views see the payload alone.
  listen: async (event, callback) =>
    quietUnlisten(await current().listen(event, (message) => callback((message as { payload?: unknown } | null)?.payload ?? null))),
  emit: async (event, payload) => {
    await current().emit(event, payload ?? null);
  },
  emitTo: async (label, event, payload) => {
    await current().emitTo(label, event, payload ?? null);
  },
};

/** Stops a subscription; `ready` settles once the listener is registered (or failed to be). */
export interface Subscription {
  (): void;
  ready: Promise<void>;
}

/**
 * Listens to an event while the returned unsubscribe has not run: the callback is called only while
 * live, and an unsubscribe that runs before the registration completes undoes it as soon as it does.
 */
export function subscribe<T = unknown>(
  bridge: NativeBridge,
  event: string,
  callback: (payload: T) => void,
): Subscription {
  let live = true;
  let unlisten: Unlisten | null = null;
  let registration: Promise<Unlisten>;
  try {
    registration = bridge.listen(event, (payload) => {
      if (live) callback(payload as T);
    });
  } catch (error) {
    registration = Promise.reject(error);
  }
  const ready = registration.then(
    (u) => {
      const safe = quietUnlisten(u);
      if (live) unlisten = safe;
      else safe();
    },
    () => {
      /* no listener was registered */
    },
  );
  const stop = () => {
    live = false;
    const u = unlisten;
    unlisten = null;
    u?.();
  };
  return Object.assign(stop, { ready });
}

/** The text of a rejection: native rejections are plain strings, thrown errors carry a message. */
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}
