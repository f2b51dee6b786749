// The theme in force: "system" follows the desktop, "light" and "dark" pin it through the root's
// "data-theme" attribute. The store holds the durable copy; local storage mirrors it so that a
// window paints in the right theme before its script runs (see the inline script of index.html).
import { subscribe, type NativeBridge } from '../native/bridge';

export type Theme = 'system' | 'light' | 'dark';

export const themeKey = 'theme';
export const themeChanged = 'theme-changed';

export function normaliseTheme(value: unknown): Theme {
  return value === 'light' || value === 'dark' ? value : 'system';
}

export function applyTheme(theme: Theme, root: HTMLElement = document.documentElement): void {
  if (theme === 'system') root.removeAttribute('data-theme');
  else root.setAttribute('data-theme', theme);
}

export function writeMirror(theme: Theme, storage: () => Storage = () => window.localStorage): void {
  try {
    storage().setItem(themeKey, theme);
  } catch {
    /* a web view that refuses storage paints in the system theme first */
  }
}

/** Reads the stored theme and refreshes the mirror; a failed read counts as no value. */
export async function readStoredTheme(bridge: NativeBridge): Promise<Theme> {
  let stored: unknown = null;
  try {
    stored = await bridge.invoke('setting_get', { key: themeKey });
  } catch {
    /* system */
  }
  const theme = normaliseTheme(stored);
  writeMirror(theme);
  return theme;
}

/** Follows "theme-changed", then applies the stored theme, which wins over the mirror. */
export async function watchTheme(bridge: NativeBridge): Promise<() => void> {
  const stop = subscribe(bridge, themeChanged, (payload) => applyTheme(normaliseTheme(payload)));
  await stop.ready;
  applyTheme(await readStoredTheme(bridge));
  return stop;
}

/** The settings window's choice: this window, the mirror, the store, then every other window. */
export async function chooseTheme(bridge: NativeBridge, theme: Theme): Promise<void> {
  applyTheme(theme);
  writeMirror(theme);
  try {
    await bridge.invoke('setting_set', { key: themeKey, value: theme });
  } catch {
    /* the window already shows it */
  }
  try {
    await bridge.emit(themeChanged, theme);
  } catch {
    /* other windows read the store when they start */
  }
}

export type Platform = 'mac' | 'windows' | 'linux';

export function platformOf(userAgent: string): Platform {
  if (/Mac|iPhone|iPad/.test(userAgent)) return 'mac';
  if (userAgent.includes('Win')) return 'windows';
  return 'linux';
}
