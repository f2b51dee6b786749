import { afterEach, describe, expect, it } from 'vitest';
import { pageBridge } from './bridge';

afterEach(() => {
  delete window.nativeBridge;
});

describe('pageBridge', () => {
  it('hands a listener the payload of the global bridge’s {event, payload} message', async () => {
    let deliver: (message: unknown) => void = () => undefined;
    window.nativeBridge = {
      invoke: async () => null,
      listen: async (_event, callback) => {
        deliver = callback;
        return () => undefined;
      },
      emit: async () => undefined,
      emitTo: async () => undefined,
    };
    const heard: unknown[] = [];
    await pageBridge.listen('entry:save', (payload) => heard.push(payload));
    deliver({ event: 'entry:save', payload: { token: 1 } });
    deliver({ event: 'entry:open', payload: null });
    expect(heard).toEqual([{ token: 1 }, null]);
  });
});
