// The General tab: start at login, the Dock icon, several timers, the walkthrough, help, theme, updates.
import { chooseTheme, normaliseTheme } from '../theme/theme';
import { UpdatesRow } from '../update/UpdatesRow';
import { Check, Choice, Form, Note, Row, Separator } from './form';
import { onSwitch, type TabProps } from './tabProps';

const themes = [
  ['system', 'Sync with system'],
  ['light', 'Light'],
  ['dark', 'Dark'],
] as const;

export function GeneralTab({ s, values: v, apply, reloads }: TabProps & { reloads: number }) {
  const ignore = () => undefined;
  const allowed = v.accountParallel;
  return (
    <Form>
      <Row label="Open at login" labelFor="open-at-login">
        <Check
          id="open-at-login"
          checked={v.openAtLogin}
          onChange={onSwitch(apply, 'openAtLogin', s.fw.setAutostart)}
        />
        <Note>Start Tovarin Time automatically when you sign in to this machine.</Note>
      </Row>
      <Row label="Show icon in Dock" labelFor="dock-icon">
        <Check
          id="dock-icon"
          checked={v.dockIcon}
          onChange={onSwitch(apply, 'dockIcon', s.commands.setDockIcon)}
        />
        <Note>
          Off by default — the tray icon is the app’s only presence. Turn this on for a Dock tile and a normal app
          switcher entry, the way most apps behave.
        </Note>
      </Row>
      <Row label="Allow more than one timer at a time" labelFor="multiple-timers">
        <Check
          id="multiple-timers"
          checked={allowed && v.multipleTimers}
          disabled={!allowed}
          onChange={onSwitch(apply, 'multipleTimers', s.commands.setMultipleTimers)}
        />
        <Note>
          {allowed
            ? 'On, starting a timer while another is running keeps both going. Off, starting one stops the other.'
            : 'Your account allows one timer at a time. An admin can change that in Tovarin under Time → Settings → General, “Let people run more than one timer at once”.'}
        </Note>
      </Row>
      <Row label="Walkthrough">
        <button type="button" class="link" onClick={() => void s.commands.openGetStarted().catch(ignore)}>
          Show the walkthrough again
        </button>
        <Note>
          The short guided tour shown the first time you sign in — the shortcut, the idle prompt and the daily
          reminder. Everything it sets is on these tabs too.
        </Note>
      </Row>
      <Row label="Help">
        <button
          type="button"
          class="link"
          onClick={() => void s.fw.openUrl(`${s.serviceOrigin}/docs/desktop`).catch(ignore)}
        >
          Open the Tovarin Time guide
        </button>
        <Note>
          The manual for this app — the timer, working offline, activity recording, the autotracker and the browser
          extensions. Opens in your browser.
        </Note>
      </Row>
      <Row label="Appearance" labelFor="appearance">
        <Choice
          id="appearance"
          value={v.theme}
          options={themes}
          onChange={(value) => {
            const theme = normaliseTheme(value);
            apply({ theme });
            void chooseTheme(s.bridge, theme);
          }}
        />
      </Row>
      <Separator />
      <UpdatesRow bridge={s.bridge} reloads={reloads} />
    </Form>
  );
}
