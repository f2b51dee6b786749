import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FakeBridge } from '../native/testing/fakeBridge';
import { scheduleUpdateChecks } from './schedule';
import { UpdatesRow } from './UpdatesRow';
import { UpdateView } from './UpdateView';
import { checkPeriodMs, foldProgress, percentOf, updateService, type Progress } from './updates';

afterEach(cleanup);

const flush = async () => {
  for (let i = 0; i < 6; i++) await act(() => new Promise((r) => setTimeout(r, 0)));
};
const quiet = { warn: () => {} };
const record = { rid: 3, currentVersion: '1.0.45', version: '1.0.46', date: null, body: 'Faster sync.', rawJson: {} };

/** A bridge with an offered update; `install` scripts the updater's download-and-install. */
function bridgeWith(options: { mode?: string; auto?: string; update?: unknown; install?: (b: FakeBridge) => unknown } = {}) {
  const bridge = new FakeBridge();
  bridge
    .on('fw:updater.check', () => options.update ?? record)
    .on('update_mode', () => options.mode ?? 'unattended')
    .on('setting_get', () => options.auto ?? null)
    .on('setting_set', () => null)
    .on('update_installed', () => null)
    .on('fw:window.close', () => null)
    .on('fw:app.version', () => '1.0.45')
    .on('fw:opener.open_url', () => null)
    .on('fw:updater.download_and_install', () => (options.install ? options.install(bridge) : null));
  return bridge;
}

const progress = (bridge: FakeBridge, event: string, data: unknown) =>
  bridge.deliver('updater:progress', { rid: record.rid, event, data });

describe('progress', () => {
  it('folds the download events and caps the percentage', () => {
    let p: Progress | null = null;
    p = foldProgress(p, { event: 'Progress', data: { chunkLength: 5 } });
    expect(p).toEqual({ done: 0, total: null });
    p = foldProgress(p, { event: 'Started', data: { contentLength: 200 } });
    p = foldProgress(p, { event: 'Progress', data: { chunkLength: 150 } });
    expect(percentOf(p)).toBe(75);
    p = foldProgress(p, { event: 'Progress', data: { chunkLength: 150 } });
    p = foldProgress(p, { event: 'Finished' });
    expect(p).toEqual({ done: 300, total: 200 });
    expect(percentOf(p)).toBe(100);
    expect(percentOf(foldProgress(null, { event: 'Started', data: { contentLength: null } }))).toBeNull();
  });
});

describe('update window', () => {
  it('closes itself when nothing is offered or the check fails', async () => {
    for (const check of [() => null, () => { throw 'The update feed could not be reached.'; }]) {
      const bridge = bridgeWith().on('fw:updater.check', check);
      render(<UpdateView bridge={bridge} service={updateService(bridge, quiet)} />);
      await flush();
      expect(bridge.callsOf('fw:window.close')).toHaveLength(1);
      expect(screen.queryByText('Install')).toBeNull();
      cleanup();
    }
  });

  it('installs on a click with progress, records the install and restarts on request', async () => {
    let finish!: () => void;
    const bridge = bridgeWith({ install: () => new Promise<void>((r) => (finish = r)) });
    render(<UpdateView bridge={bridge} service={updateService(bridge, quiet)} />);
    await flush();
    expect(screen.getByText('Update available — 1.0.46')).toBeTruthy();
    fireEvent.click(screen.getByText('Install'));
    await flush();
    expect(screen.getByText('Updating — 1.0.46')).toBeTruthy();
    expect((screen.getByText('Installing…') as HTMLButtonElement).disabled).toBe(true);
    progress(bridge, 'Started', { contentLength: 1000 });
    progress(bridge, 'Progress', { chunkLength: 400 });
    bridge.deliver('updater:progress', { rid: 99, event: 'Progress', data: { chunkLength: 400 } });
    await flush();
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('40');
    expect(screen.getByText('40%')).toBeTruthy();
    finish();
    await flush();
    expect(screen.getByText('Installed. Restart to finish.')).toBeTruthy();
    expect(bridge.callsOf('update_installed')).toHaveLength(1);
    bridge.on('restart_app', () => {
      throw 'exec failed';
    });
    fireEvent.click(screen.getByText('Restart now'));
    await flush();
    expect(screen.getByText('Tovarin Time could not restart itself: exec failed. Quit it from the tray and reopen.')).toBeTruthy();
  });

  it('installs by itself only with automatic updates on in the unattended mode', async () => {
    for (const [mode, auto, installs] of [
      ['unattended', '1', 1],
      ['prompted', '1', 0],
      ['unattended', '0', 0],
    ] as const) {
      const bridge = bridgeWith({ mode, auto });
      render(<UpdateView bridge={bridge} service={updateService(bridge, quiet)} />);
      await flush();
      expect(bridge.callsOf('fw:updater.download_and_install')).toHaveLength(installs);
      if (installs) expect(screen.getByText('Restart now')).toBeTruthy();
      if (mode === 'prompted') expect(screen.getByText('Your system will ask for your password to install the package.')).toBeTruthy();
      cleanup();
    }
  });

  it('shows the failure and offers Install again', async () => {
    const bridge = bridgeWith({
      install: () => {
        throw 'The update\u2019s signature does not match the downloaded file.';
      },
    });
    render(<UpdateView bridge={bridge} service={updateService(bridge, quiet)} />);
    await flush();
    fireEvent.click(screen.getByText('Install'));
    await flush();
    expect(
      screen.getByText('The update could not be installed: The update\u2019s signature does not match the downloaded file.'),
    ).toBeTruthy();
    expect((screen.getByText('Install') as HTMLButtonElement).disabled).toBe(false);
  });

  it('without self-install offers the download page only', async () => {
    const bridge = bridgeWith({ mode: 'none' });
    render(<UpdateView bridge={bridge} service={updateService(bridge, quiet)} />);
    await flush();
    expect(screen.queryByText('Install')).toBeNull();
    fireEvent.click(screen.getByText('Download update'));
    await flush();
    expect(bridge.callsOf('fw:opener.open_url')).toEqual([{ url: 'http://127.0.0.1:47900/download' }]);
  });
});

describe('Updates row', () => {
  it('checks on request and says when there is nothing new', async () => {
    const bridge = bridgeWith({ update: null }).on('fw:updater.check', () => null);
    render(<UpdatesRow bridge={bridge} reloads={0} service={updateService(bridge, quiet)} />);
    await flush();
    expect(screen.getByText(/^Tovarin Time v1\.0\.45 — checked when the app starts/)).toBeTruthy();
    expect(screen.queryByText('You’re up to date.')).toBeNull();
    fireEvent.click(screen.getByText('Check for Updates'));
    await flush();
    expect(screen.getByText('You’re up to date.')).toBeTruthy();
    expect(bridge.callsOf('fw:updater.check')).toHaveLength(2);
  });

  it('writes automatic updates and shows the panel, which follows an install made in another window', async () => {
    const bridge = bridgeWith({
      install: () => {
        throw 'An update is already being installed.';
      },
    });
    render(<UpdatesRow bridge={bridge} reloads={0} service={updateService(bridge, quiet)} />);
    await flush();
    fireEvent.click(screen.getByLabelText('Install updates automatically'));
    expect(bridge.callsOf('setting_set')).toEqual([{ key: 'auto_update', value: '1' }]);
    fireEvent.click(screen.getByText('Install'));
    await flush();
    expect(screen.getByText('The update could not be installed: An update is already being installed.')).toBeTruthy();
    bridge.deliver('updater:installed', { version: '1.0.46' });
    await flush();
    expect(screen.getByText('Restart now')).toBeTruthy();
  });

  it('records its own install so the daily check does not install it again', async () => {
    const bridge = bridgeWith();
    render(<UpdatesRow bridge={bridge} reloads={0} service={updateService(bridge, quiet)} />);
    await flush();
    expect(screen.queryByText('Your system will ask for your password to install the package.')).toBeNull();
    fireEvent.click(screen.getByText('Install'));
    await flush();
    expect(screen.getByText('Installed. Restart to finish.')).toBeTruthy();
    expect(bridge.callsOf('update_installed')).toHaveLength(1);
  });

  it('offers self-install only in the unattended mode', async () => {
    const bridge = bridgeWith({ mode: 'prompted' });
    render(<UpdatesRow bridge={bridge} reloads={0} service={updateService(bridge, quiet)} />);
    await flush();
    expect(screen.queryByLabelText('Install updates automatically')).toBeNull();
    expect(screen.getByText('Download update')).toBeTruthy();
  });
});

describe('popover schedule', () => {
  it('checks at start and every 24 hours, opening the update window when one is offered', async () => {
    vi.useFakeTimers();
    try {
      const answers = [null, record];
      const bridge = bridgeWith().on('fw:updater.check', () => answers.shift() ?? null).on('open_update', () => null);
      scheduleUpdateChecks(updateService(bridge, quiet));
      await vi.advanceTimersByTimeAsync(10);
      expect(bridge.callsOf('open_update')).toHaveLength(0);
      await vi.advanceTimersByTimeAsync(checkPeriodMs);
      expect(bridge.callsOf('fw:updater.check')).toHaveLength(2);
      expect(bridge.callsOf('open_update')).toHaveLength(1);
    } finally {
      vi.useRealTimers();
    }
  });
});
