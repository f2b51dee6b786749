// The update panel of the update window and the settings window: title, notes, progress and the
// one button that moves the update on.
import { percentOf, type Progress, type Step, type UpdateRecord } from './updates';
import './update.css';

export interface UpdatePanelProps {
  update: UpdateRecord;
  step: Step;
  progress: Progress | null;
  selfInstall: boolean;
  passwordNote: boolean;
  onInstall(): void;
  onRestart(): void;
  onDownload(): void;
}

export function ProgressBar({ progress }: { progress: Progress | null }) {
  const percent = percentOf(progress);
  const known = percent !== null;
  return (
    <div class="progress">
      <div
        class={`progress-track${known ? '' : ' progress--unknown'}`}
        role="progressbar"
        aria-label="Download progress"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={known ? percent : undefined}
      >
        <div class="progress-fill" style={known ? { width: `${percent}%` } : undefined} />
      </div>
      {known && <span class="progress-pct">{percent}%</span>}
    </div>
  );
}

export function UpdatePanel(props: UpdatePanelProps) {
  const { update, step, progress, selfInstall, passwordNote } = props;
  const installing = step === 'installing';
  return (
    <section class="panel update-panel">
      <p class="title">
        {installing ? 'Updating' : 'Update available'} — {update.version}
      </p>
      {update.body && <p class="note update-notes">{update.body}</p>}
      {step === 'installed' ? (
        <>
          <p class="note">Installed. Restart to finish.</p>
          <div class="foot">
            <button type="button" class="accent" onClick={props.onRestart}>
              Restart now
            </button>
          </div>
        </>
      ) : selfInstall ? (
        <>
          {installing ? (
            <>
              <ProgressBar progress={progress} />
              <p class="note">Keep working — you will be asked to restart when it is ready.</p>
            </>
          ) : (
            passwordNote && <p class="note">Your system will ask for your password to install the package.</p>
          )}
          <div class="foot">
            <button type="button" class="accent" disabled={installing} onClick={props.onInstall}>
              {installing ? 'Installing…' : 'Install'}
            </button>
          </div>
        </>
      ) : (
        <div class="foot">
          <button type="button" class="accent" onClick={props.onDownload}>
            Download update
          </button>
        </div>
      )}
    </section>
  );
}
