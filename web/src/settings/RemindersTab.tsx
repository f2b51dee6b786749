// The Reminders tab: when the no-timer reminder starts and stops, how often, and on which days.
import { Choice, Form, Intro, Note, Row } from './form';
import { allDays, dayNames, remindDaysOf, remindFrequencies, toggleRemindDay } from './fields';
import type { TabProps } from './tabProps';
import { TimeField } from './TimeField';
import type { SettingsValues } from './values';

const frequencyLabels: Record<(typeof remindFrequencies)[number], string> = {
  '': 'Once',
  '15': 'Every 15 minutes',
  '30': 'Every 30 minutes',
  '60': 'Every hour',
  '120': 'Every 2 hours',
};
const frequencies = remindFrequencies.map((f) => [f, frequencyLabels[f]] as const);

type TextField = 'remindAt' | 'remindUntil' | 'remindEvery' | 'remindDays';

const storedAs: Record<TextField, string> = {
  remindAt: 'remind_at',
  remindUntil: 'remind_until',
  remindEvery: 'remind_every',
  remindDays: 'remind_days',
};

export function RemindersTab({ s, values: v, apply }: TabProps) {
  const store = (field: TextField, value: string) => {
    apply({ [field]: value } as Partial<SettingsValues>);
    void s.commands.settingSet(storedAs[field], value).catch(() => undefined);
  };
  const off = v.remindAt === '';
  const days = remindDaysOf(v.remindDays);
  return (
    <Form>
      <Intro>A notification on this machine when no timer is running. Nothing about it is sent anywhere.</Intro>
      <Row label="Start at" labelFor="remind-at">
        <TimeField id="remind-at" value={v.remindAt} onChange={(value) => store('remindAt', value)} />
        <Note>Leave it empty for no reminder.</Note>
      </Row>
      <Row label="Stop at" labelFor="remind-until">
        <TimeField id="remind-until" value={v.remindUntil} disabled={off} onChange={(value) => store('remindUntil', value)} />
        <Note>Leave it empty for two hours after the start — the window one reminder needs to still make sense.</Note>
      </Row>
      <Row label="How often" labelFor="remind-every">
        <Choice
          id="remind-every"
          value={v.remindEvery}
          options={frequencies}
          disabled={off}
          onChange={(value) => store('remindEvery', value)}
        />
      </Row>
      <Row label="On these days">
        <div class="settings-days">
          {allDays.map((day) => (
            <label key={day} class={off ? 'disabled' : undefined}>
              <input
                type="checkbox"
                checked={days.has(day)}
                disabled={off}
                onChange={(e) =>
                  store('remindDays', toggleRemindDay(v.remindDays, day, (e.currentTarget as HTMLInputElement).checked))
                }
              />
              {dayNames[day]}
            </label>
          ))}
        </div>
      </Row>
    </Form>
  );
}
