// The web interface's update operations over the framework's updater and the update commands,
// and the pure folding of download progress.
import { errorText, subscribe, type NativeBridge } from '../native/bridge';
import { serviceOrigin } from '../native/origin';

/** The updater's answer when an update is offered. */
export interface UpdateRecord {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: unknown;
}

export type UpdateMode = 'unattended' | 'prompted' | 'none';
export type Step = 'ready' | 'installing' | 'installed';

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished'; data?: unknown };

export interface Progress {
  done: number;
  total: number | null;
}

export const checkPeriodMs = 86_400_000;
export const downloadPage = `${serviceOrigin}/download`;
export const noProgress: Progress = { done: 0, total: null };

export function foldProgress(previous: Progress | null, event: { event: string; data?: unknown }): Progress {
  const data = (event.data ?? {}) as Record<string, unknown>;
  if (event.event === 'Started') {
    const length = data.contentLength;
    return { done: 0, total: typeof length === 'number' && Number.isFinite(length) ? length : null };
  }
  if (event.event === 'Progress' && previous) {
    const chunk = typeof data.chunkLength === 'number' ? data.chunkLength : 0;
    return { done: previous.done + chunk, total: previous.total };
  }
  return previous ?? noProgress;
}

/** Rounded percentage, at most 100; null without a total. */
export function percentOf(progress: Progress | null): number | null {
  if (!progress || progress.total === null || progress.total <= 0) return null;
  return Math.min(100, Math.round((progress.done / progress.total) * 100));
}

function isRecord(value: unknown): value is UpdateRecord {
  const v = value as Partial<UpdateRecord> | null;
  return typeof v === 'object' && v !== null && typeof v.rid === 'number' && typeof v.version === 'string';
}

export interface UpdateService {
  check(): Promise<UpdateRecord | null>;
  mode(): Promise<UpdateMode>;
  autoUpdate(): Promise<boolean>;
  setAutoUpdate(on: boolean): Promise<void>;
  /** Downloads and installs, folding progress events; rejects with the updater's text. */
  install(update: UpdateRecord, onProgress: (event: DownloadEvent) => void): Promise<void>;
  /** Calls back when any window installed a version in this run. */
  onInstalled(callback: (version: string) => void): () => void;
  markInstalled(): Promise<void>;
  openUpdateWindow(): Promise<void>;
  restart(): Promise<void>;
  version(): Promise<string | null>;
  openDownloadPage(): Promise<void>;
}

export function updateService(bridge: NativeBridge, log: Pick<Console, 'warn'> = console): UpdateService {
  return {
    async check() {
      try {
        const answer = await bridge.invoke('fw:updater.check');
        return isRecord(answer) ? answer : null;
      } catch (error) {
        log.warn('desktop update check failed', errorText(error));
        return null;
      }
    },
    async mode() {
      try {
        const mode = await bridge.invoke('update_mode');
        if (mode === 'unattended' || mode === 'prompted' || mode === 'none') return mode;
        throw `unknown mode ${String(mode)}`;
      } catch (error) {
        log.warn('desktop update mode unreadable', errorText(error));
        return 'prompted';
      }
    },
    async autoUpdate() {
      try {
        return (await bridge.invoke('setting_get', { key: 'auto_update' })) === '1';
      } catch (error) {
        log.warn('desktop auto-update setting unreadable', errorText(error));
        return false;
      }
    },
    async setAutoUpdate(on) {
      await bridge.invoke('setting_set', { key: 'auto_update', value: on ? '1' : '0' });
    },
    async install(update, onProgress) {
      const stop = subscribe<{ rid: number; event: string; data: unknown }>(bridge, 'updater:progress', (message) => {
        if (message?.rid === update.rid) onProgress(message as unknown as DownloadEvent);
      });
      await stop.ready;
      try {
        await bridge.invoke('fw:updater.download_and_install', { rid: update.rid });
      } finally {
        stop();
      }
    },
    onInstalled(callback) {
      return subscribe<{ version?: unknown }>(bridge, 'updater:installed', (message) => {
        if (typeof message?.version === 'string') callback(message.version);
      });
    },
    async markInstalled() {
      try {
        await bridge.invoke('update_installed');
      } catch {
        /* the window may open again; nothing else depends on it */
      }
    },
    async openUpdateWindow() {
      try {
        await bridge.invoke('open_update');
      } catch {
        /* ignored: the next check tries again */
      }
    },
    async restart() {
      await bridge.invoke('restart_app');
    },
    async version() {
      try {
        const version = await bridge.invoke('fw:app.version');
        return typeof version === 'string' ? version : null;
      } catch {
        return null;
      }
    },
    async openDownloadPage() {
      await bridge.invoke('fw:opener.open_url', { url: downloadPage });
    },
  };
}

export const installFailed = (error: unknown) => `The update could not be installed: ${errorText(error)}`;
export const restartFailed = (error: unknown) =>
  `Tovarin Time could not restart itself: ${errorText(error)}. Quit it from the tray and reopen.`;
