// The window `update`: checks once per load, closes itself when nothing is offered, and installs at
// once when automatic updates are on and the mode allows it.
import { useEffect, useState } from 'preact/hooks';
import type { NativeBridge } from '../native/bridge';
import { UpdatePanel } from './UpdatePanel';
import { useInstall } from './useInstall';
import { updateService, type UpdateMode, type UpdateRecord, type UpdateService } from './updates';
import './update.css';

export function UpdateView({ bridge, service = updateService(bridge) }: { bridge: NativeBridge; service?: UpdateService }) {
  const [update, setUpdate] = useState<UpdateRecord | null>(null);
  const [mode, setMode] = useState<UpdateMode>('prompted');
  const state = useInstall(service, update);
  const [autoStart, setAutoStart] = useState(false);

  useEffect(() => {
    void (async () => {
      const found = await service.check();
      if (!found) {
        await bridge.invoke('fw:window.close').catch(() => {});
        return;
      }
      const [readMode, auto] = await Promise.all([service.mode(), service.autoUpdate()]);
      setMode(readMode);
      setUpdate(found);
      if (auto && readMode === 'unattended') setAutoStart(true);
    })();
  }, []);

  useEffect(() => {
    if (autoStart && update) void state.install();
  }, [autoStart, update]);

  return (
    <main class="update-window">
      <div class="update-card">
        {update && (
          <UpdatePanel
            update={update}
            step={state.step}
            progress={state.progress}
            selfInstall={mode !== 'none'}
            passwordNote={mode === 'prompted'}
            onInstall={() => void state.install()}
            onRestart={() => void state.restart()}
            onDownload={() => void service.openDownloadPage().catch(() => {})}
          />
        )}
        {state.error && <p class="err">{state.error}</p>}
      </div>
    </main>
  );
}
