// The settings window: a navigation bar of tabs, the selected tab's heading and form.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { subscribe, type NativeBridge } from '../native/bridge';
import { nativeCommands } from '../native/commands';
import { frameworkOps } from '../native/framework';
import { serviceOrigin } from '../native/origin';
import type { Goto } from '../native/types';
import { SessionClient, sessionChanged } from '../session/session';
import { normaliseTheme, themeChanged } from '../theme/theme';
import { AccountTab } from './AccountTab';
import { GeneralTab } from './GeneralTab';
import { IdleTab } from './IdleTab';
import { RemindersTab } from './RemindersTab';
import { ShortcutsTab } from './ShortcutsTab';
import { TabIcon } from './TabIcon';
import { isTabId, settingsTabs, tabLabel, type TabId } from './tabs';
import type { TabProps } from './tabProps';
import { TrackingTab, type RuleRequest } from './tracking/TrackingTab';
import { initialValues, loadValues, type SettingsServices, type SettingsValues } from './values';
import './settings.css';

export const settingsGoto = 'settings-goto';

export function settingsServices(bridge: NativeBridge): SettingsServices {
  return {
    bridge,
    commands: nativeCommands(bridge),
    session: new SessionClient(bridge),
    fw: frameworkOps(bridge),
    serviceOrigin,
  };
}

export function SettingsView({ services: s }: { services: SettingsServices }) {
  const [tab, setTab] = useState<TabId>('general');
  const [ruleRequest, setRuleRequest] = useState<RuleRequest | null>(null);
  const [values, setValues] = useState<SettingsValues>(initialValues);
  const [reloads, setReloads] = useState(0);
  const [loading, setLoading] = useState(0);
  const apply = useMemo(() => (change: Partial<SettingsValues>) => setValues((v) => ({ ...v, ...change })), []);

  useEffect(() => {
    void s.fw.setTitle(tabLabel(tab)).catch(() => undefined);
  }, [tab]);

  useEffect(() => {
    const reload = () => {
      setReloads((n) => n + 1);
      setLoading((n) => n + 1);
      void loadValues(s, apply).finally(() => setLoading((n) => n - 1));
    };
    reload();
    window.addEventListener('focus', reload);
    const stops = [
      subscribe(s.bridge, sessionChanged, reload),
      subscribe(s.bridge, themeChanged, (theme) => apply({ theme: normaliseTheme(theme) })),
    ];
    return () => {
      window.removeEventListener('focus', reload);
      stops.forEach((stop) => stop());
    };
  }, []);

  useEffect(() => {
    const take = async () => {
      let goto: Goto | null = null;
      try {
        goto = await s.commands.takeSettingsGoto();
      } catch {
        return;
      }
      if (!goto) return;
      const term = (goto.term ?? '').trim();
      if (term !== '') setTab('tracking');
      else if (isTabId(goto.tab)) setTab(goto.tab);
      if (term !== '' || goto.newRule) setRuleRequest((r) => ({ term, seq: (r?.seq ?? 0) + 1 }));
    };
    void take();
    return subscribe(s.bridge, settingsGoto, () => void take());
  }, []);

  const ruleTaken = () => setRuleRequest(null);
  const props: TabProps = { s, values, apply };
  return (
    <div class="settings" aria-busy={loading > 0}>
      <nav class="settings-nav" role="tablist" aria-label="Settings sections">
        {settingsTabs.map((t) => (
          <button
            type="button"
            role="tab"
            key={t.id}
            aria-selected={t.id === tab}
            class={`settings-tab${t.id === tab ? ' settings-tab--selected' : ''}`}
            onClick={() => setTab(t.id)}
          >
            <TabIcon id={t.id} />
            <span>{t.label}</span>
          </button>
        ))}
      </nav>
      {values.signedIn === null ? (
        <div class="settings-content settings-card-empty" />
      ) : tab === 'activity' ? (
        <div class="settings-content settings-content--full">
          <TrackingTab bridge={s.bridge} host="activity" ruleRequest={ruleRequest} onRuleTaken={ruleTaken} onOpenTab={setTab} />
        </div>
      ) : (
        <div class="settings-content" role="tabpanel" aria-label={tabLabel(tab)}>
          <h1 class="settings-heading">{tabLabel(tab)}</h1>
          {tab === 'general' && <GeneralTab {...props} reloads={reloads} />}
          {tab === 'shortcuts' && <ShortcutsTab {...props} />}
          {tab === 'idle' && <IdleTab {...props} />}
          {tab === 'tracking' && <TrackingTab bridge={s.bridge} host="tracking" ruleRequest={ruleRequest} onRuleTaken={ruleTaken} onOpenTab={setTab} />}
          {tab === 'reminders' && <RemindersTab {...props} />}
          {tab === 'account' && <AccountTab {...props} />}
        </div>
      )}
    </div>
  );
}
