// The values the settings window shows, and how it reads each of them from the native side.
import type { NativeBridge } from '../native/bridge';
import type { Commands } from '../native/commands';
import type { Framework } from '../native/framework';
import type { UserInfo } from '../native/types';
import type { SessionClient } from '../session/session';
import { readStoredTheme, type Theme } from '../theme/theme';
import { defaultIdleMinutes, idleMinutesOf, remindEveryOf } from './fields';
import { timeOfDay } from './TimeField';

export const defaultHotkey = 'Ctrl+Alt+T';
export const defaultShowHotkey = 'CmdOrCtrl+Shift+E';

export interface SettingsValues {
  hotkey: string;
  showHotkey: string;
  /** The native registration errors of the two shortcuts; empty while the shortcut is in force. */
  hotkeyError: string;
  showHotkeyError: string;
  idleMinutes: number;
  idleAvailable: boolean;
  remindAt: string;
  remindUntil: string;
  remindEvery: string;
  remindDays: string;
  dockIcon: boolean;
  stopOnQuit: boolean;
  stopOnSleep: boolean;
  accountParallel: boolean;
  multipleTimers: boolean;
  /** null until the first answer about the sign-in state. */
  signedIn: boolean | null;
  user: UserInfo | null;
  theme: Theme;
  openAtLogin: boolean;
}

export const initialValues: SettingsValues = {
  hotkey: defaultHotkey,
  showHotkey: defaultShowHotkey,
  hotkeyError: '',
  showHotkeyError: '',
  idleMinutes: defaultIdleMinutes,
  idleAvailable: true,
  remindAt: '',
  remindUntil: '',
  remindEvery: '',
  remindDays: '',
  dockIcon: false,
  stopOnQuit: false,
  stopOnSleep: false,
  accountParallel: false,
  multipleTimers: false,
  signedIn: null,
  user: null,
  theme: 'system',
  openAtLogin: false,
};

export interface SettingsServices {
  bridge: NativeBridge;
  commands: Commands;
  session: Pick<SessionClient, 'hasSession' | 'signIn' | 'signOut' | 'userInfo' | 'announceSessionChanged'>;
  fw: Framework;
  serviceOrigin: string;
}

type Apply = (change: Partial<SettingsValues>) => void;

const isOn = (value: string | null) => value === '1';
const text = (value: string | null) => value ?? '';
/** A stored time that is not one reads as none. */
const time = (value: string | null) => timeOfDay(value ?? '') ?? '';

/** Reads every value, each on its own: an answer is applied as it arrives, a failure keeps what is shown. */
export function loadValues(s: SettingsServices, apply: Apply): Promise<void> {
  const setting = (key: string, pick: (value: string | null) => Partial<SettingsValues> | null) =>
    s.commands.settingGet(key).then((value) => {
      const change = pick(value);
      if (change) apply(change);
    });
  const reads: Promise<unknown>[] = [
    setting('hotkey', (v) => (v ? { hotkey: v } : null)),
    setting('show_hotkey', (v) => (v ? { showHotkey: v } : null)),
    setting('hotkey_error', (v) => ({ hotkeyError: text(v) })),
    setting('show_hotkey_error', (v) => ({ showHotkeyError: text(v) })),
    setting('idle_minutes', (v) => (v ? { idleMinutes: idleMinutesOf(v) } : null)),
    setting('remind_at', (v) => ({ remindAt: time(v) })),
    setting('remind_until', (v) => ({ remindUntil: time(v) })),
    setting('remind_every', (v) => ({ remindEvery: remindEveryOf(v) })),
    setting('remind_days', (v) => ({ remindDays: text(v) })),
    setting('dock_icon', (v) => ({ dockIcon: isOn(v) })),
    setting('stop_on_quit', (v) => ({ stopOnQuit: isOn(v) })),
    setting('stop_on_sleep', (v) => ({ stopOnSleep: isOn(v) })),
    s.commands.idleSeconds().then((v) => apply({ idleAvailable: v !== null })),
    s.commands.accountAllowsParallel().then((on) => apply({ accountParallel: on })),
    s.commands.multipleTimersOn().then((on) => apply({ multipleTimers: on })),
    readStoredTheme(s.bridge).then((theme) => apply({ theme })),
    s.fw.autostartEnabled().then((on) => apply({ openAtLogin: on === true })),
    s.session.hasSession().then(
      async (signedIn) => {
        apply({ signedIn, ...(signedIn ? {} : { user: null }) });
        if (signedIn) apply({ user: await s.session.userInfo().catch(() => null) });
      },
      () => apply({ signedIn: false, user: null }),
    ),
  ];
  return Promise.allSettled(reads).then(() => undefined);
}
