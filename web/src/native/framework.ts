// Typed wrappers over the framework's own operations that the capability grants the pages.
import type { NativeBridge } from './bridge';

export type Framework = ReturnType<typeof frameworkOps>;

export function frameworkOps(bridge: NativeBridge) {
  const op = <T = null>(name: string, args: Record<string, unknown> = {}) =>
    bridge.invoke(`fw:${name}`, args) as Promise<T>;
  return {
    setTitle: (title: string) => op('window.set_title', { title }),
    closeWindow: () => op('window.close'),
    appVersion: () => op<string>('app.version'),
    openUrl: (url: string) => op('opener.open_url', { url }),
    autostartEnabled: () => op<boolean>('autostart.is_enabled'),
    setAutostart: (on: boolean) => op(on ? 'autostart.enable' : 'autostart.disable'),
  };
}
