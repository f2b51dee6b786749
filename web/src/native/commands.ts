// Typed wrappers over the named native commands; each passes its answer or rejection through
// unless a fallback is given.
import type { NativeBridge } from './bridge';
import {
  SettingKeys,
  accountParallelKey,
  multipleTimersKey,
  overlapIdKey,
  presetsKey,
} from './settings';
import type {
  Block,
  Bubble,
  BubbleRequest,
  BrowserRow,
  CacheKind,
  CacheRow,
  Entry,
  Goto,
  IgnoredSuggestion,
  LearnedPick,
  Permission,
  Preset,
  SnoozedSuggestion,
  StoreRow,
  Support,
  TrackerRule,
} from './types';

export const outboxLimit = 50;

type Args = Record<string, unknown>;

const isText = (v: unknown): v is string => typeof v === 'string';
const isFiniteNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null;

/** A stored JSON list, keeping only the items that pass; damaged text reads as empty. */
export function parseList<T>(text: unknown, keep: (item: Record<string, unknown>) => boolean): T[] {
  if (!isText(text)) return [];
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  return value.filter((item) => isObject(item) && keep(item)) as T[];
}

const ignoredItem = (i: Record<string, unknown>) => isText(i.key);
const snoozedItem = (i: Record<string, unknown>) => isText(i.key) && isFiniteNumber(i.until);
const presetItem = (i: Record<string, unknown>) =>
  isText(i.id) && isText(i.project_id) && isFiniteNumber(i.seconds);

export type Commands = ReturnType<typeof nativeCommands>;

export function nativeCommands(bridge: NativeBridge) {
  const call = <T = null>(command: string, args: Args = {}) => bridge.invoke(command, args) as Promise<T>;
  const withFallback = async <T>(command: string, fallback: T, args: Args = {}): Promise<T> => {
    try {
      return await call<T>(command, args);
    } catch {
      return fallback;
    }
  };
  const settingGet = (key: string) => call<string | null>('setting_get', { key });
  const settingSet = (key: string, value: string) => call('setting_set', { key, value });
  const readSwitch = async (key: string) => (await withFallback('setting_get', null, { key })) === '1';
  const readList = async <T>(key: string, keep: (i: Record<string, unknown>) => boolean) =>
    parseList<T>(await withFallback<string | null>('setting_get', null, { key }), keep);
  const cacheGet = (kind: CacheKind) => call<CacheRow[]>('cache_get', { kind });

  const commands = {
    // Time entries and synchronisation bookkeeping
    entrySave: (entry: Entry) => call('entry_save', { entry }),
    entryApplyServer: (entry: Entry) => call<boolean>('entry_apply_server', { entry }),
    entriesForDay: (spentOn: string) => call<Entry[]>('entries_for_day', { spentOn }),
    entryRunning: () => call<Entry | null>('entry_running'),
    entriesRunning: () => call<Entry[]>('entries_running'),
    entryLastEnded: () => call<Entry | null>('entry_last_ended'),
    entriesOutbox: (limit = outboxLimit) => call<Entry[]>('entries_outbox', { limit }),
    entriesConflicted: () => call<Entry[]>('entries_conflicted'),
    entrySynced: (id: string, serverId: string, updatedAt: number, rev: number) =>
      call('entry_synced', { id, serverId, updatedAt, rev }),
    entryConflict: (id: string, message: string) => call('entry_conflict', { id, message }),
    syncCursor: () => call<string | null>('sync_cursor'),
    setSyncCursor: (value: string) => call('set_sync_cursor', { value }),

    // Picker cache
    cachePut: (kind: CacheKind, rows: CacheRow[]) => call('cache_put', { kind, rows }),
    cacheGet,
    allProjects: async () => [...(await cacheGet('project')), ...(await cacheGet('inactive_project'))],

    // Activity, rules and learned picks
    activityForRange: (from: number, to: number) => call<StoreRow[]>('activity_for_range', { from, to }),
    activityAppList: () => call<StoreRow[]>('activity_app_list'),
    activityBlockApp: (appKey: string, app: string, blocked: boolean) =>
      call('activity_block_app', { appKey, app, blocked }),
    activityClearAll: () => call('activity_clear_all'),
    activitySupport: () => call<Support>('activity_support'),
    activityPermission: () => call<Permission>('activity_permission'),
    activityRequestPermission: () => call('activity_request_permission'),
    activityOpenPermissionSettings: () => call('activity_open_permission_settings'),
    activityCurrent: () => call<Block | null>('activity_current'),
    activitySetup: () => call('activity_setup'),
    activityRunSetup: () => call('activity_run_setup'),
    activityOpenApps: () => withFallback<string[] | null>('activity_open_apps', null),
    idleSeconds: () => call<number | null>('idle_seconds'),
    trackerRules: () => call<TrackerRule[]>('tracker_rules'),
    trackerRuleSave: (rule: TrackerRule) => call('tracker_rule_save', { rule }),
    trackerRuleDelete: (id: string) => call('tracker_rule_delete', { id }),
    activityLearned: (appKey: string) => call<LearnedPick | null>('activity_learned', { appKey }),
    activityLearnPut: (pick: LearnedPick) => call('activity_learn_put', { pick }),

    // Screenshots
    shotSupport: () => call<boolean>('shot_support'),
    shotPermission: () => call<boolean>('shot_permission'),
    shotRequestPermission: () => call('shot_request_permission'),
    shotOpenPermissionSettings: () => call('shot_open_permission_settings'),
    shotsForRange: (from: number, to: number) => call<StoreRow[]>('shots_for_range', { from, to }),
    shotsClearAll: () => call('shots_clear_all'),
    shotDir: () => call<string>('shot_dir'),

    // Browsers
    bridgeBrowsers: () => call<BrowserRow[]>('bridge_browsers'),
    bridgeConnect: (browser: string) => call('bridge_connect', { browser }),
    bridgeDisconnect: (browser: string) => call('bridge_disconnect', { browser }),
    bridgeOpenInstall: (browser: string) => call('bridge_open_install', { browser }),
    bridgeLastTab: () => call<StoreRow | null>('bridge_last_tab'),
    bridgeOpenTabs: () => withFallback<StoreRow[]>('bridge_open_tabs', []),

    // Settings
    settingGet,
    settingSet,
    readIgnored: () => readList<IgnoredSuggestion>(SettingKeys.suggestIgnored, ignoredItem),
    readSnoozed: () => readList<SnoozedSuggestion>(SettingKeys.suggestSnoozed, snoozedItem),
    readPresets: () => readList<Preset>(presetsKey, presetItem),
    writeIgnored: (list: IgnoredSuggestion[]) => settingSet(SettingKeys.suggestIgnored, JSON.stringify(list)),
    writeSnoozed: (list: SnoozedSuggestion[]) => settingSet(SettingKeys.suggestSnoozed, JSON.stringify(list)),
    writePresets: (list: Preset[]) => settingSet(presetsKey, JSON.stringify(list)),
    accountAllowsParallel: () => readSwitch(accountParallelKey),
    multipleTimersOn: () => readSwitch(multipleTimersKey),
    setAccountAllowsParallel: (on: boolean) => settingSet(accountParallelKey, on ? '1' : '0'),
    setMultipleTimers: (on: boolean) => settingSet(multipleTimersKey, on ? '1' : '0'),
    parallelAllowed: async () => (await commands.accountAllowsParallel()) && (await commands.multipleTimersOn()),
    readOverlapId: async () => (await withFallback<string | null>('setting_get', null, { key: overlapIdKey })) || null,
    writeOverlapId: (id: string | null) => settingSet(overlapIdKey, id ?? ''),
    setHotkey: (accelerator: string) => call('set_hotkey', { accelerator }),
    setShowHotkey: (accelerator: string) => call('set_show_hotkey', { accelerator }),

    // Windows, tray and the entry-form hand-over
    trayText: (text: string | null, running: boolean) => call('tray_text', { text, running }),
    toggleWindow: () => call('toggle_window'),
    showTimerWindow: () => call('show_timer_window'),
    hideWindow: () => call('hide_window'),
    openSettings: () => call('open_settings'),
    openGetStarted: () => call('open_get_started'),
    openWelcome: () => call('open_welcome'),
    openUpdate: () => call('open_update'),
    updateInstalled: () => call('update_installed'),
    updateMode: () => call<'prompted' | 'unattended'>('update_mode'),
    restartApp: () => call('restart_app'),
    setDockIcon: (visible: boolean) => call('set_dock_icon', { visible }),
    writeWeekSummary: (html: string) => call('write_week_summary', { html }),
    windowDetached: () => call<boolean>('window_detached'),
    showEntryForm: (payload: string) => call('show_entry_form', { payload }),
    hideEntryForm: () => call('hide_entry_form'),
    entryFormPayload: () => call<string | null>('entry_form_payload'),
    takeEntryLink: () => call<string | null>('take_entry_link'),
    setFormOpen: (open: boolean) => call<number>('set_form_open', { open }),
    formGutter: () => call<number>('form_gutter'),

    // Notification bubbles
    postBubble: (bubble: BubbleRequest) => call('notify', { bubble }),
    notifications: () => call<Bubble[]>('notifications'),
    notifyResize: (height: number) => call('notify_resize', { height }),
    notifyDismiss: (id: string) => call('notify_dismiss', { id }),
    notifyAction: (id: string, action: string) => call('notify_action', { id, action }),
    takeSettingsGoto: () => call<Goto | null>('take_settings_goto'),
  };
  return commands;
}
