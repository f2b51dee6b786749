// The Shortcuts tab: the two global shortcuts, each with its recorder, reset and registration error.
import { errorText } from '../native/bridge';
import { Form, Intro, Note, Row } from './form';
import { ShortcutRecorder } from './ShortcutRecorder';
import type { TabProps } from './tabProps';
import { defaultHotkey, defaultShowHotkey, type SettingsValues } from './values';

export const refusedPrefix = 'That shortcut could not be registered: ';

/** The line under a shortcut the native side refused; empty while it is in force. */
export function refusedText(error: string): string {
  return error === '' ? '' : refusedPrefix + error;
}

interface ShortcutRow {
  id: string;
  label: string;
  fallback: string;
  key: 'hotkey' | 'showHotkey';
  errorKey: 'hotkeyError' | 'showHotkeyError';
  note: string;
  send: (s: TabProps['s'], accelerator: string) => Promise<unknown>;
}

const rows: ShortcutRow[] = [
  {
    id: 'show-hotkey',
    label: 'Show/hide the window',
    fallback: defaultShowHotkey,
    key: 'showHotkey',
    errorKey: 'showHotkeyError',
    note: 'Bring the timer to the front from anywhere, or hide it again.',
    send: (s, accelerator) => s.commands.setShowHotkey(accelerator),
  },
  {
    id: 'hotkey',
    label: 'Start/stop the timer',
    fallback: defaultHotkey,
    key: 'hotkey',
    errorKey: 'hotkeyError',
    note: 'Start or stop whatever you were last tracking, without opening the window.',
    send: (s, accelerator) => s.commands.setHotkey(accelerator),
  },
];

export function ShortcutsTab({ s, values, apply }: TabProps) {
  const change = async (row: ShortcutRow, accelerator: string) => {
    try {
      await row.send(s, accelerator);
      apply({ [row.key]: accelerator, [row.errorKey]: '' } as Partial<SettingsValues>);
    } catch (error) {
      apply({ [row.errorKey]: errorText(error) } as Partial<SettingsValues>);
    }
  };
  return (
    <Form>
      <Intro>Both work from any app, without bringing this one to the front.</Intro>
      {rows.map((row) => {
        const refused = refusedText(values[row.errorKey]);
        return (
          <Row key={row.id} label={row.label} labelFor={row.id}>
            <ShortcutRecorder id={row.id} accelerator={values[row.key]} onRecord={(a) => void change(row, a)} />
            <button
              type="button"
              disabled={values[row.key] === row.fallback}
              onClick={() => void change(row, row.fallback)}
            >
              Reset to Default
            </button>
            {refused && (
              <p class="err" role="alert">
                {refused}
              </p>
            )}
            <Note>{row.note}</Note>
          </Row>
        );
      })}
    </Form>
  );
}
