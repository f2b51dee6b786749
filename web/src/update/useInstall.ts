// One panel's install state: the step, the progress and the error, shared by the update window
// and the settings window's Updates row.
import { useEffect, useState } from 'preact/hooks';
import { foldProgress, installFailed, restartFailed, type Progress, type Step, type UpdateRecord, type UpdateService } from './updates';

export interface InstallState {
  step: Step;
  progress: Progress | null;
  error: string | null;
  install(): Promise<void>;
  restart(): Promise<void>;
}

export function useInstall(service: UpdateService, update: UpdateRecord | null): InstallState {
  const [step, setStep] = useState<Step>('ready');
  const [progress, setProgress] = useState<Progress | null>(null);
  const [error, setError] = useState<string | null>(null);

  // An install finished in any window of this run shows here too.
  useEffect(() => {
    if (!update) return;
    return service.onInstalled((version) => {
      if (version === update.version) {
        setStep('installed');
        setError(null);
      }
    });
  }, [service, update?.version]);

  const install = async () => {
    if (!update) return;
    setStep('installing');
    setProgress(null);
    setError(null);
    let folded: Progress | null = null;
    try {
      await service.install(update, (event) => {
        folded = foldProgress(folded, event);
        setProgress(folded);
      });
      setStep('installed');
      await service.markInstalled();
    } catch (e) {
      setStep((current) => (current === 'installed' ? current : 'ready'));
      setError(installFailed(e));
    }
  };

  const restart = async () => {
    try {
      await service.restart();
    } catch (e) {
      setError(restartFailed(e));
    }
  };

  return { step, progress, error, install, restart };
}
