// The first-run walkthrough `getstarted`: five steps that set the start/stop shortcut, the idle
// threshold and a daily reminder, then mark onboarding as done.
import { useEffect, useState } from 'preact/hooks';
import { errorText } from '../native/bridge';
import type { Commands } from '../native/commands';
import type { SessionClient } from '../session/session';
import { readableAccelerator } from '../settings/accelerator';
import { IdleMinutesField } from '../settings/IdleMinutesField';
import { ShortcutRecorder } from '../settings/ShortcutRecorder';
import { TimeField } from '../settings/TimeField';
import { refusedText } from '../settings/ShortcutsTab';
import { defaultHotkey } from '../settings/values';
import { StepArt } from './StepArt';
import './welcome.css';

export const steps = ['welcome', 'shortcut', 'idle', 'reminder', 'done'] as const;
export type Step = (typeof steps)[number];

export interface WalkthroughProps {
  commands: Pick<Commands, 'setHotkey' | 'settingSet' | 'settingGet'>;
  session: Pick<SessionClient, 'announceSessionChanged'>;
  onFinish(): void;
}

export function Walkthrough({ commands, session, onFinish }: WalkthroughProps) {
  const [index, setIndex] = useState(0);
  const [shortcut, setShortcut] = useState(defaultHotkey);
  const [shortcutError, setShortcutError] = useState('');
  const [remindAt, setRemindAt] = useState('');
  const step = steps[index];
  const ignore = () => undefined;

  // A start/stop shortcut the shell could not register at start-up is named at once.
  useEffect(() => {
    void commands.settingGet('hotkey_error').then((error) => setShortcutError(refusedText(error ?? '')), ignore);
  }, []);

  const record = async (accelerator: string) => {
    try {
      await commands.setHotkey(accelerator);
      setShortcut(accelerator);
      setShortcutError('');
    } catch (error) {
      setShortcutError(refusedText(errorText(error)));
    }
  };

  const finish = async () => {
    await commands.settingSet('onboarding_done', '1').catch(ignore);
    await session.announceSessionChanged().catch(ignore);
    onFinish();
  };

  return (
    <main class="greeting walkthrough">
      <ol class="walk-dots" aria-label={`Step ${index + 1} of ${steps.length}`}>
        {steps.map((s, i) => (
          <li key={s} class={i === index ? 'walk-dot walk-dot--current' : 'walk-dot'} aria-current={i === index ? 'step' : undefined} />
        ))}
      </ol>
      <StepArt step={step} shortcut={readableAccelerator(shortcut) || 'Not set'} />
      {step === 'welcome' && (
        <Texts title="You’re signed in" text="A few quick settings, and you’re ready to track time." />
      )}
      {step === 'shortcut' && (
        <>
          <Texts title="Set a keyboard shortcut" text="Start or stop the timer from anywhere, without switching to the app." />
          <div class="walk-field">
            <label class="walk-label" for="walk-shortcut">
              Start/stop shortcut
            </label>
            <ShortcutRecorder id="walk-shortcut" accelerator={shortcut} onRecord={(a) => void record(a)} />
            {shortcutError && (
              <p class="err" role="alert">
                {shortcutError}
              </p>
            )}
          </div>
          <p class="note">There’s a second one for showing or hiding the window — set it any time from Settings.</p>
        </>
      )}
      {step === 'idle' && (
        <>
          <Texts title="Idle detection" text="Get asked about the time when you have been away from the keyboard." />
          <div class="walk-field">
            <label class="walk-label" for="walk-idle">
              Ask about idle time after
            </label>
            <IdleMinutesField id="walk-idle" minutes={10} commands={commands} />
          </div>
        </>
      )}
      {step === 'reminder' && (
        <>
          <Texts
            title="A daily reminder"
            text="Get nudged if no timer is running by a time you choose. Leave it empty for none."
          />
          <div class="walk-field">
            <label class="walk-label" for="walk-remind">
              Remind me if no timer is running by
            </label>
            <TimeField
              id="walk-remind"
              value={remindAt}
              onChange={(value) => {
                setRemindAt(value);
                void commands.settingSet('remind_at', value).catch(ignore);
              }}
            />
          </div>
        </>
      )}
      {step === 'done' && (
        <Texts
          title="You’re all set"
          text="Your week opens straight from the tray icon. Press “+ Add” to start a timer or log time you have already spent, and every setting here stays editable from the tray menu’s Settings."
        />
      )}
      <div class="walk-buttons">
        {index === 0 ? (
          <>
            <button type="button" onClick={() => void finish()}>
              Skip
            </button>
            <button type="button" class="accent" onClick={() => setIndex(1)}>
              Get started
            </button>
          </>
        ) : (
          <>
            <button type="button" onClick={() => setIndex(index - 1)}>
              Back
            </button>
            {step === 'done' ? (
              <button type="button" class="accent" onClick={() => void finish()}>
                Finish
              </button>
            ) : (
              <button type="button" class="accent" onClick={() => setIndex(index + 1)}>
                Continue
              </button>
            )}
          </>
        )}
      </div>
    </main>
  );
}

function Texts({ title, text }: { title: string; text: string }) {
  return (
    <>
      <h1 class="greeting-title">{title}</h1>
      <p class="greeting-text">{text}</p>
    </>
  );
}
