// The Updates row of the settings window's General tab: the version note, "Check for Updates",
// automatic updates, and the update panel once an update is known.
import { useEffect, useState } from 'preact/hooks';
import type { NativeBridge } from '../native/bridge';
import { UpdatePanel } from './UpdatePanel';
import { useInstall } from './useInstall';
import { updateService, type UpdateMode, type UpdateRecord, type UpdateService } from './updates';
import './update.css';

const checkedNote = ' — checked when the app starts, once a day after that, and each time this window opens.';
const autoNote =
  'Off by default. On, an update found at startup or during the daily check downloads and installs itself, with the timer window up to say so while it happens. It never restarts on its own — it waits and offers you the button, so nothing you are in the middle of is closed underneath you.';

// Props: bridge, the page's bridge; reloads, a count that grows each time the window reloads its values (focus, session change).
export interface UpdatesRowProps {
  bridge: NativeBridge;
  reloads: number;
  service?: UpdateService;
}

/** Two cells of the settings form's grid, and the update panel across both columns when an update is known. */
export function UpdatesRow({ bridge, reloads, service = updateService(bridge) }: UpdatesRowProps) {
  const [version, setVersion] = useState<string | null>(null);
  const [update, setUpdate] = useState<UpdateRecord | null>(null);
  const [mode, setMode] = useState<UpdateMode>('prompted');
  const [auto, setAuto] = useState(false);
  const [checking, setChecking] = useState(false);
  const [upToDate, setUpToDate] = useState(false);
  const state = useInstall(service, update);

  useEffect(() => {
    void service.version().then(setVersion);
  }, []);

  // Each load of the settings values checks silently.
  useEffect(() => {
    void (async () => {
      const [found, readMode, readAuto] = await Promise.all([service.check(), service.mode(), service.autoUpdate()]);
      setUpdate(found);
      setMode(readMode);
      setAuto(readAuto);
    })();
  }, [reloads]);

  const checkNow = async () => {
    setChecking(true);
    setUpToDate(false);
    const found = await service.check();
    setUpdate(found);
    setUpToDate(found === null);
    setChecking(false);
  };

  const toggleAuto = (on: boolean) => {
    setAuto(on);
    void service.setAutoUpdate(on).catch(() => {});
  };

  const selfInstall = mode === 'unattended';
  return (
    <>
      <span class="settings-label">Updates</span>
      <div class="settings-control updates-row">
        <p class="note">
          {version ? `Tovarin Time v${version}` : 'Tovarin Time'}
          {checkedNote}
        </p>
        <div class="foot">
          <button type="button" disabled={checking} onClick={() => void checkNow()}>
            {checking ? 'Checking…' : 'Check for Updates'}
          </button>
        </div>
        {upToDate && <p class="note updates-ok">You’re up to date.</p>}
        {selfInstall && (
          <>
            <label class="check-row">
              <input type="checkbox" checked={auto} onChange={(e) => toggleAuto((e.target as HTMLInputElement).checked)} />
              Install updates automatically
            </label>
            <p class="note">{autoNote}</p>
          </>
        )}
      </div>
      {update && (
        <div class="updates-panel">
          <UpdatePanel
            update={update}
            step={state.step}
            progress={state.progress}
            selfInstall={selfInstall}
            passwordNote={false}
            onInstall={() => void state.install()}
            onRestart={() => void state.restart()}
            onDownload={() => void service.openDownloadPage().catch(() => {})}
          />
          {state.error && <p class="err">{state.error}</p>}
        </div>
      )}
    </>
  );
}
