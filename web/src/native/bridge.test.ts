import { afterEach, describe, expect, it } from 'vitest';
import { pageBridge, subscribe } from './bridge';

afterEach(() => {
  delete window.nativeBridge;
});

/** The injected global as the web view defines it: listeners get {event, payload}. */
function installGlobal(unlisten: () => unknown = () => undefined) {
  const callbacks: ((message: unknown) => void)[] = [];
  window.nativeBridge = {
    invoke: async (command, args) => ({ command, args }),
    listen: async (_event, callback) => {
      callbacks.push(callback);
      return unlisten;
    },
    emit: async () => undefined,
    emitTo: async () => undefined,
  };
  return (message: unknown) => callbacks.forEach((c) => c(message));
}

describe('pageBridge', () => {
  it('hands a listener the payload of the global bridge’s {event, payload} message', async () => {
    const deliver = installGlobal();
    const heard: unknown[] = [];
    await pageBridge.listen('entry:save', (payload) => heard.push(payload));
    deliver({ event: 'entry:save', payload: { token: 1 } });
    deliver({ event: 'entry:open', payload: null });
    expect(heard).toEqual([{ token: 1 }, null]);
  });

  it('never lets a failed unlisten escape, thrown or rejected', async () => {
    const rejections: unknown[] = [];
    const onRejection = (e: PromiseRejectionEvent) => rejections.push(e.reason);
    window.addEventListener('unhandledrejection', onRejection);
    for (const unlisten of [() => Promise.reject('unlisten failed'), () => { throw new Error('gone'); }]) {
      const deliver = installGlobal(unlisten);
      const heard: unknown[] = [];
      const stop = subscribe(pageBridge, 'e', (p) => heard.push(p));
      await stop.ready;
      deliver({ event: 'e', payload: 1 });
      stop();
      deliver({ event: 'e', payload: 2 });
      expect(heard).toEqual([1]);
    }
    await new Promise((r) => setTimeout(r, 10));
    window.removeEventListener('unhandledrejection', onRejection);
    expect(rejections).toEqual([]);
  });

  it('passes missing arguments as an empty object and rejects while no bridge is injected', async () => {
    installGlobal();
    expect(await pageBridge.invoke('update_mode')).toEqual({ command: 'update_mode', args: {} });
    delete window.nativeBridge;
    await expect(pageBridge.invoke('update_mode')).rejects.toBe('The native bridge is not available.');
  });
});
