// The Idle tab: the idle question's threshold and what quitting or sleeping does to a running timer.
import { Check, Form, Intro, Note, Row, Separator } from './form';
import { IdleMinutesField } from './IdleMinutesField';
import { onSwitch, type TabProps } from './tabProps';

export function IdleTab({ s, values: v, apply }: TabProps) {
  const toggle = (key: 'stop_on_quit' | 'stop_on_sleep', field: 'stopOnQuit' | 'stopOnSleep') =>
    onSwitch(apply, field, (on) => s.commands.settingSet(key, on ? '1' : '0'));
  return (
    <Form>
      <Intro>What happens to a running timer when you are not at the keyboard.</Intro>
      <Row label="Ask about idle time after" labelFor="idle-minutes">
        <IdleMinutesField id="idle-minutes" minutes={v.idleMinutes} disabled={!v.idleAvailable} commands={s.commands} />
        {!v.idleAvailable && (
          <Note>
            Idle detection is off: this desktop session cannot be asked how long since the last input without guessing,
            so the app does not guess.
          </Note>
        )}
      </Row>
      <Separator />
      <Row label="Stop the running timer when I quit Tovarin Time" labelFor="stop-on-quit">
        <Check id="stop-on-quit" checked={v.stopOnQuit} onChange={toggle('stop_on_quit', 'stopOnQuit')} />
        <Note>
          Off by default. A running timer is never truncated automatically otherwise — an app update or a
          crash-and-relaunch looks the same as quitting, and stopping a real timer because of one would destroy real
          hours.
        </Note>
      </Row>
      <Row label="Stop the running timer when this Mac goes to sleep" labelFor="stop-on-sleep">
        <Check id="stop-on-sleep" checked={v.stopOnSleep} onChange={toggle('stop_on_sleep', 'stopOnSleep')} />
        <Note>Off by default, same reasoning as above.</Note>
      </Row>
    </Form>
  );
}
