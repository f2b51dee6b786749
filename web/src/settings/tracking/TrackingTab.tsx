// The Tracking and Activity tabs of the settings window: recording, screenshots, the autotracker and
// its rules, suggestions, excluded applications, deleting recorded data and the browser extensions;
// the Activity tab hosts the activity review. Both open the tracking-rule dialog.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { errorText, subscribe, type NativeBridge } from '../../native/bridge';
import { nativeCommands } from '../../native/commands';
import { SettingKeys } from '../../native/settings';
import type { BrowserRow, CacheRow, IgnoredSuggestion, Permission, Support, TrackerRule } from '../../native/types';
import { ActivityReview, permissionChanged } from '../../review/ActivityReview';
import { sessionChanged } from '../../session/session';
import { formatHours, spokenDuration } from '../../util/duration';
import { newEntryId } from '../../util/ids';
import { Check, Choice, Form, Note, Row, Separator } from '../form';
import { RuleDialog } from './RuleDialog';
import { newRule } from './ruleLogic';
import {
  appRows,
  armedMs,
  browserStatus,
  filterApps,
  graceMinutesShown,
  graceSecondsStored,
  lastTab,
  minSecondsShown,
  minSecondsStored,
  shotMinutesShown,
  shotMinutesStored,
  type AppFilter,
  type AppRow,
  type LastTab,
} from './trackingLogic';
import './tracking.css';

/** A rule dialog the shell asked for ("settings-goto"): term '' opens a new empty rule; seq grows with every request. */
export interface RuleRequest {
  term: string;
  seq: number;
}

// Props: bridge, the page's bridge; host, which tab this fills; ruleRequest, a rule dialog to open or null; onRuleTaken, called once it is open; onOpenTab, selects another settings tab.
export interface TrackingTabProps {
  bridge: NativeBridge;
  host: 'tracking' | 'activity';
  ruleRequest: RuleRequest | null;
  onRuleTaken(): void;
  onOpenTab?(tab: 'tracking' | 'activity'): void;
}

type Section = 'recording' | 'autotracker' | 'privacy' | 'browsers';
const sections: [Section, string][] = [
  ['recording', 'Recording'],
  ['autotracker', 'Autotracker'],
  ['privacy', 'Privacy & data'],
  ['browsers', 'Browsers'],
];
// The chosen section outlives switching tabs while the window lives.
let shownSection: Section = 'recording';

const filters: [AppFilter, string][] = [
  ['all', 'All apps'],
  ['tracked', 'Tracked'],
  ['excluded', 'Excluded'],
];

interface Values {
  enabled: boolean;
  detail: string;
  group: string;
  assign: boolean;
  input: boolean;
  shots: boolean;
  shotMinutes: number;
  tracker: boolean;
  suggestNotify: boolean;
  stopNoMatch: boolean;
  parallel: boolean;
  minSeconds: number;
  graceMinutes: number;
}

const initial: Values = {
  enabled: false,
  detail: 'apps',
  group: 'dynamic',
  assign: false,
  input: false,
  shots: false,
  shotMinutes: 10,
  tracker: false,
  suggestNotify: true,
  stopNoMatch: false,
  parallel: false,
  minSeconds: 0,
  graceMinutes: 10,
};

const reads: [keyof Values, string, (v: string | null) => Values[keyof Values]][] = [
  ['enabled', SettingKeys.enabled, (v) => v === '1'],
  ['detail', SettingKeys.detail, (v) => v || 'apps'],
  ['group', SettingKeys.group, (v) => v || 'dynamic'],
  ['assign', SettingKeys.assign, (v) => v === '1'],
  ['input', SettingKeys.input, (v) => v === '1'],
  ['shots', SettingKeys.shots, (v) => v === '1'],
  ['shotMinutes', SettingKeys.shotMinutes, shotMinutesShown],
  ['tracker', SettingKeys.trackerEnabled, (v) => v === '1'],
  ['suggestNotify', SettingKeys.suggestNotify, (v) => v !== '0'],
  ['stopNoMatch', SettingKeys.trackerStopNoMatch, (v) => v === '1'],
  ['parallel', SettingKeys.trackerParallel, (v) => v === '1'],
  ['minSeconds', SettingKeys.trackerMinSeconds, minSecondsShown],
  ['graceMinutes', SettingKeys.trackerGraceSeconds, graceMinutesShown],
];

const ignore = () => undefined;

export function TrackingTab(props: TrackingTabProps) {
  const c = useMemo(() => nativeCommands(props.bridge), [props.bridge]);
  const [section, setSection] = useState<Section>(shownSection);
  const [v, setValues] = useState<Values>(initial);
  const [support, setSupport] = useState<Support | null>(null);
  const [permission, setPermission] = useState<Permission | null>(null);
  const [shotSupport, setShotSupport] = useState(false);
  const [shotPermission, setShotPermission] = useState(true);
  const [accountParallel, setAccountParallel] = useState(false);
  const [multipleTimers, setMultipleTimers] = useState(false);
  const [rules, setRules] = useState<TrackerRule[]>([]);
  const [ignored, setIgnored] = useState<IgnoredSuggestion[]>([]);
  const [apps, setApps] = useState<AppRow[]>([]);
  const [filter, setFilter] = useState<AppFilter>('all');
  const [search, setSearch] = useState('');
  const [browsers, setBrowsers] = useState<BrowserRow[]>([]);
  const [browserNotes, setBrowserNotes] = useState<Record<string, string>>({});
  const [last, setLast] = useState<LastTab | null>(null);
  const [projects, setProjects] = useState<CacheRow[]>([]);
  const [armed, setArmed] = useState<string | null>(null);
  const [shotsFailure, setShotsFailure] = useState<string | null>(null);
  const [dialog, setDialog] = useState<TrackerRule | null>(null);
  const armTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const apply = (change: Partial<Values>) => setValues((old) => ({ ...old, ...change }));

  const keep = <T,>(read: Promise<T>, use: (value: T) => void) => void read.then(use).catch(ignore);
  const loadRules = () => keep(c.trackerRules(), setRules);
  const loadIgnored = () => keep(c.readIgnored(), setIgnored);
  const loadApps = () => keep(c.activityAppList(), (rows) => setApps(appRows(rows)));
  const loadBrowsers = () => keep(c.bridgeBrowsers(), setBrowsers);
  const loadLast = () => keep(c.bridgeLastTab(), (t) => setLast(lastTab(t)));
  const loadPermissions = () => {
    keep(c.activityPermission(), setPermission);
    keep(c.shotPermission(), (p) => setShotPermission(p === true));
  };

  useEffect(() => {
    loadRules();
    keep(c.cacheGet('project'), setProjects);
    if (props.host === 'activity') return;
    for (const [field, key, read] of reads) keep(c.settingGet(key), (value) => apply({ [field]: read(value) }));
    keep(c.accountAllowsParallel(), setAccountParallel);
    keep(c.multipleTimersOn(), setMultipleTimers);
    void c.activitySupport().then(setSupport, () => setSupport({ foreground: false, titles: false, input: false }));
    keep(c.shotSupport(), (s) => setShotSupport(s === true));
    loadPermissions();
    void c.activitySetup().catch(ignore);
    loadIgnored();
    loadApps();
    loadLast();
    loadBrowsers();
    const poll = setInterval(loadLast, 5_000);
    const stop = subscribe(props.bridge, permissionChanged, loadPermissions);
    return () => {
      clearInterval(poll);
      stop();
      if (armTimer.current) clearTimeout(armTimer.current);
    };
  }, [props.host]);

  useEffect(() => {
    if (!props.ruleRequest) return;
    setDialog(newRule(newEntryId(), props.ruleRequest.term, rules));
    props.onRuleTaken();
  }, [props.ruleRequest?.seq]);

  // The popover reads its settings and rules again on "session-changed", from any window.
  const announce = () => void props.bridge.emit(sessionChanged, null).catch(ignore);
  const store = (key: string, value: string) => void c.settingSet(key, value).then(announce, ignore);
  const storeSwitch = (field: keyof Values, key: string, also?: () => Promise<unknown>) => (on: boolean) => {
    apply({ [field]: on });
    store(key, on ? '1' : '0');
    if (on && also) void also().catch(ignore);
  };
  const storeNumber =
    (field: keyof Values, key: string, stored: (typed: string) => string, shown: (stored: string) => number = Number) =>
    (typed: string) => {
      const value = stored(typed);
      apply({ [field]: shown(value) });
      store(key, value);
    };
  const arm = (name: string | null) => {
    if (armTimer.current) clearTimeout(armTimer.current);
    setArmed(name);
    if (name !== null) armTimer.current = setTimeout(() => setArmed(null), armedMs);
  };
  const confirm = (name: string, act: () => void) => {
    if (armed !== name) return arm(name);
    arm(null);
    act();
  };

  const dialogView = dialog && (
    <RuleDialog
      commands={c}
      rule={dialog}
      rules={rules}
      projects={projects}
      onClose={() => setDialog(null)}
      onSaved={() => {
        loadRules();
        loadIgnored();
        announce();
      }}
    />
  );

  if (props.host === 'activity') {
    return (
      <>
        <ActivityReview
          bridge={props.bridge}
          commands={c}
          rules={rules}
          onOpenRecordingSettings={() => {
            shownSection = 'recording';
            props.onOpenTab?.('tracking');
          }}
          onCreateRule={(term) => setDialog(newRule(newEntryId(), term, rules))}
        />
        {dialogView}
      </>
    );
  }

  if (!support) return <Form>{null}</Form>;
  if (!support.foreground) {
    return (
      <Form>
        <p class="settings-intro">
          This computer does not say which application is in front, so nothing can be recorded here. Activity recording needs
          an X11 session, or XWayland under Wayland.
        </p>
      </Form>
    );
  }

  const parallelPossible = accountParallel && multipleTimers;
  const choose = (s: Section) => {
    shownSection = s;
    setSection(s);
  };

  return (
    <>
      <div class="tracking-chips" role="tablist" aria-label="Tracking sections">
        {sections.map(([id, label]) => (
          <button
            type="button"
            role="tab"
            key={id}
            aria-selected={section === id}
            class={`chip${section === id ? ' chip--selected' : ''}`}
            onClick={() => choose(id)}
          >
            {label}
          </button>
        ))}
      </div>
      <Form>
        {section === 'recording' && (
          <>
            <Row label="Enable activity recording" labelFor="activity-enabled">
              <Check id="activity-enabled" checked={v.enabled} onChange={storeSwitch('enabled', SettingKeys.enabled)} />
              <Note>Shows your recorded activity so you can review it and log time.</Note>
              {v.enabled && (
                <button type="button" class="link" onClick={() => props.onOpenTab?.('activity')}>
                  Review your activity
                </button>
              )}
            </Row>
            {permission?.titles === false && v.detail === 'titles' && (
              <Banner
                title="Permission needed"
                text="Grant Tovarin Time access in the macOS Accessibility settings. If you don’t see Tovarin Time in the list, click the + button and add it from your Applications folder, then switch it on."
                action="Open System Settings"
                onAction={() => void c.activityOpenPermissionSettings().catch(ignore)}
              />
            )}
            <Row label="Recording detail" labelFor="activity-detail">
              <Choice
                id="activity-detail"
                value={v.detail}
                disabled={!support.titles}
                options={[
                  ['apps', 'Apps only'],
                  ['titles', 'Apps and window titles'],
                ]}
                onChange={(detail) => {
                  apply({ detail });
                  store(SettingKeys.detail, detail);
                  if (detail === 'titles') void c.activityRequestPermission().catch(ignore);
                }}
              />
              <Note>
                Apps only needs no permission at all, and records nothing but which application was in front. Window titles
                need Accessibility access, and are what the autotracker’s rules can match on.
              </Note>
            </Row>
            <Row label="Group activities by" labelFor="activity-group">
              <Choice
                id="activity-group"
                value={v.group}
                options={[
                  ['dynamic', 'Dynamic grouping'],
                  ['fixed15', '15-minute intervals'],
                  ['item', 'Same item, whole day'],
                ]}
                onChange={(group) => {
                  apply({ group });
                  store(SettingKeys.group, group);
                }}
              />
            </Row>
            <Row label="Auto-assign tasks" labelFor="activity-assign">
              <Check id="activity-assign" checked={v.assign} onChange={storeSwitch('assign', SettingKeys.assign)} />
              <Note>Pre-fill the entry editor with whatever you logged this app as last time.</Note>
            </Row>
            {support.input && (
              <Row label="Count keystrokes and clicks" labelFor="activity-input">
                <Check id="activity-input" checked={v.input} onChange={storeSwitch('input', SettingKeys.input)} />
                <Note>Counts only — how many, never which keys.</Note>
              </Row>
            )}
            {shotSupport && (
              <>
                <Separator />
                <h2 class="tracking-heading">Screenshots</h2>
                <Row label="Take screenshots" labelFor="activity-shots">
                  <Check
                    id="activity-shots"
                    checked={v.shots}
                    onChange={storeSwitch('shots', SettingKeys.shots, c.shotRequestPermission)}
                  />
                  <Note>Kept on this computer for 7 days, then deleted.</Note>
                </Row>
                {!shotPermission && v.shots && (
                  <Banner
                    title="Permission needed"
                    text="Grant Tovarin Time access in the macOS Screen Recording settings, then switch it on. Screenshots stay on this computer."
                    action="Open System Settings"
                    onAction={() => void c.shotOpenPermissionSettings().catch(ignore)}
                  />
                )}
                <Row label="Take one every" labelFor="shot-minutes">
                  <NumberField
                    id="shot-minutes"
                    value={v.shotMinutes}
                    min={1}
                    max={240}
                    unit="minutes"
                    disabled={!v.shots}
                    onStore={storeNumber('shotMinutes', SettingKeys.shotMinutes, shotMinutesStored)}
                  />
                </Row>
              </>
            )}
          </>
        )}

        {section === 'autotracker' && (
          <>
            <Row label="Enable autotracker" labelFor="tracker-enabled">
              <Check id="tracker-enabled" checked={v.tracker} onChange={storeSwitch('tracker', SettingKeys.trackerEnabled)} />
              <Note>Start tracking time automatically when you’re working in specific apps.</Note>
            </Row>
            <Row label="Tracking rules">
              <button type="button" onClick={() => setDialog(newRule(newEntryId(), '', rules))}>
                + Add tracking rule
              </button>
            </Row>
            {rules.length === 0 ? (
              <p class="settings-intro">No rules yet — add a rule to start tracking automatically when an app or window title contains a keyword.</p>
            ) : (
              <ul class="tracking-list" aria-label="Tracking rules">
                {rules.map((r) => (
                  <li key={r.id}>
                    <div class="tracking-row-text">
                      <span class="tracking-main">{r.term}</span>
                      <span class="tracking-sub">
                        {r.match_mode === 'words' ? 'All words' : 'Exact phrase'} · {projects.find((p) => p.id === r.project_id)?.label ?? r.project_id}
                      </span>
                    </div>
                    <button type="button" class="row-action" onClick={() => setDialog({ ...r })}>
                      Edit
                    </button>
                    <button
                      type="button"
                      class="row-action row-action--danger"
                      onClick={() =>
                        void c
                          .trackerRuleDelete(r.id)
                          .catch(ignore)
                          .then(() => {
                            loadRules();
                            loadIgnored();
                            announce();
                          })
                      }
                    >
                      Delete
                    </button>
                  </li>
                ))}
              </ul>
            )}
            <Separator />
            <h2 class="tracking-heading">When to start and stop</h2>
            <Row label="Only track after" labelFor="min-seconds">
              <NumberField
                id="min-seconds"
                value={v.minSeconds}
                min={0}
                max={3600}
                unit="seconds"
                disabled={!v.tracker}
                onStore={storeNumber('minSeconds', SettingKeys.trackerMinSeconds, minSecondsStored)}
              />
              <Note>…of that app being in front, so glancing at something does not start a timer for it. 0 starts as soon as a rule matches.</Note>
            </Row>
            <Row label="Stop timer when no activity matches rules" labelFor="stop-no-match">
              <Check
                id="stop-no-match"
                checked={v.stopNoMatch}
                disabled={!v.tracker}
                onChange={storeSwitch('stopNoMatch', SettingKeys.trackerStopNoMatch)}
              />
              <Note>Only ever stops a timer the autotracker started. One you started yourself is left alone.</Note>
            </Row>
            <Row label="Keep it running for" labelFor="grace-minutes">
              <NumberField
                id="grace-minutes"
                value={v.graceMinutes}
                min={0}
                max={240}
                unit="minutes"
                disabled={!v.tracker || !v.stopNoMatch}
                onStore={storeNumber('graceMinutes', SettingKeys.trackerGraceSeconds, graceSecondsStored, (v) => Number(v) / 60)}
              />
              <Note>
                Clicking into something else does not stop the clock. While the app you are being tracked against is still open
                the timer keeps running however long you spend elsewhere, and it stops when you close it. This is the backstop for
                everything that cannot be answered that way — a rule about a website rather than a program, or a Linux desktop
                that will not say what is open. 0 stops as soon as anything else comes to the front.
              </Note>
            </Row>
            <Row label="Run a separate timer for each matching project, at the same time" labelFor="tracker-parallel">
              <Check
                id="tracker-parallel"
                checked={v.parallel && parallelPossible}
                disabled={!v.tracker || !parallelPossible}
                onChange={storeSwitch('parallel', SettingKeys.trackerParallel)}
              />
              <Note>
                This is the automatic half of running several timers at once. Normally the first rule that matches wins and the rest
                are ignored; with this on, one window matching rules for two clients runs a clock for each, side by side. That
                stretch of the day counts against every one of them — on billable work, an hour each of those clients can be
                invoiced for — so leave it off unless you really do work on them together.
              </Note>
              <Note>
                {parallelPossible
                  ? 'Starting a second timer by hand keeps the first going instead of stopping it.'
                  : accountParallel
                    ? 'Your account allows more than one timer at once, but this machine is set to one at a time — turn on “Allow more than one timer at a time” under General first.'
                    : 'Your account does not allow more than one timer at once, so this cannot be switched on — and starting a second timer by hand stops the first. An admin turns it on in Tovarin under Time → Settings → General, “Let people run more than one timer at once”. It reaches this app within about fifteen minutes, or straight away from the tray menu’s “Refresh projects and activities”.'}
              </Note>
            </Row>
            <Separator />
            <h2 class="tracking-heading">Suggestions</h2>
            <Row label="Notify me about rules I haven’t written" labelFor="suggest-notify">
              <Check
                id="suggest-notify"
                checked={v.suggestNotify}
                disabled={!v.tracker}
                onChange={storeSwitch('suggestNotify', SettingKeys.suggestNotify)}
              />
              <Note>
                When you keep coming back to the same website or program and no rule covers it, the app says so once — quietly,
                with an <b>Ignore</b> button that stops it asking about that one for good. Turn this off and the offer still appears
                in the timer window; it just will not interrupt you.
              </Note>
            </Row>
            {ignored.length > 0 && (
              <Row label="Suggestions you turned off">
                <Note>The app noticed you kept returning to these and offered to track them. It will not ask again. Remove one to let it ask.</Note>
                <ul class="tracking-list tracking-list--inline" aria-label="Suggestions you turned off">
                  {ignored.map((item) => (
                    <li key={item.key}>
                      <div class="tracking-row-text">
                        <span class="tracking-main">{item.label}</span>
                        <span class="tracking-sub">{item.key.startsWith('site:') ? 'Website' : 'Application'}</span>
                      </div>
                      <button
                        type="button"
                        class="row-action"
                        onClick={async () => {
                          const list = await c.readIgnored().catch(() => ignored);
                          await c.writeIgnored(list.filter((i) => i.key !== item.key)).then(announce, ignore);
                          loadIgnored();
                        }}
                      >
                        Remove
                      </button>
                    </li>
                  ))}
                </ul>
              </Row>
            )}
          </>
        )}

        {section === 'privacy' && (
          <>
            <h2 class="tracking-heading tracking-heading--first">Excluded apps</h2>
            <p class="settings-intro">
              An excluded application is never recorded at all — no activity, no window title, no screenshot — and excluding one
              also deletes what it has already recorded on this computer.
            </p>
            <div class="tracking-filter">
              <input
                type="search"
                placeholder="Search applications"
                aria-label="Search applications"
                value={search}
                onInput={(e) => setSearch((e.currentTarget as HTMLInputElement).value)}
              />
              {filters.map(([id, label]) => (
                <button type="button" key={id} class={`chip${filter === id ? ' chip--selected' : ''}`} aria-pressed={filter === id} onClick={() => setFilter(id)}>
                  {label}
                </button>
              ))}
            </div>
            <AppList
              apps={filterApps(apps, filter, search)}
              armed={armed}
              onExclude={(app, blocked) => {
                const done = () => loadApps();
                if (!blocked) return void c.activityBlockApp(app.app_key, app.app, false).catch(ignore).then(done);
                confirm(`app:${app.app_key}`, () => void c.activityBlockApp(app.app_key, app.app, true).catch(ignore).then(done));
              }}
            />
            <Separator />
            <h2 class="tracking-heading">Delete recorded data</h2>
            {shotSupport && (
              <Row label="Screenshots">
                <button
                  type="button"
                  class="danger"
                  onClick={() =>
                    confirm('shots', () => {
                      setShotsFailure(null);
                      void c.shotsClearAll().catch((error) => setShotsFailure(errorText(error)));
                    })
                  }
                >
                  {armed === 'shots' ? 'Click again to delete every screenshot' : 'Delete all screenshots'}
                </button>
                {shotsFailure && (
                  <p class="note tracking-failure" role="alert">
                    {shotsFailure}
                  </p>
                )}
              </Row>
            )}
            <Row label="Activity">
              <button
                type="button"
                class="danger"
                onClick={() => confirm('activity', () => void c.activityClearAll().catch(ignore).then(loadApps))}
              >
                {armed === 'activity' ? 'Click again to delete everything recorded' : 'Delete all recorded activity'}
              </button>
              <Note>Every recorded block on this computer. Screenshots go with “Delete all screenshots”; time entries you have already logged are not touched.</Note>
            </Row>
          </>
        )}

        {section === 'browsers' && (
          <>
            <p class="settings-intro">
              The extension reports the address and title of the page you are on, and the site and title of your other open tabs —
              only to this app on this machine.
            </p>
            <BrowserList
              browsers={browsers.filter((b) => b.installed)}
              last={last}
              notes={browserNotes}
              act={async (browser, action) => {
                const note = (text: string) => setBrowserNotes((n) => ({ ...n, [browser.id]: text }));
                try {
                  if (action === 'get-safari' || action === 'install') return void (await c.bridgeOpenInstall(browser.id));
                  if (action === 'connect') {
                    note('Connecting…');
                    await c.bridgeConnect(browser.id);
                    const list = await c.bridgeBrowsers().catch(() => browsers);
                    setBrowsers(list);
                    note(
                      list.find((b) => b.id === browser.id)?.connected
                        ? 'Set up. Install the extension too if you have not already.'
                        : 'Nothing was registered — this browser has nowhere to put it.',
                    );
                  } else if (action === 'disconnect') {
                    note('Disconnecting…');
                    await c.bridgeDisconnect(browser.id);
                    setBrowsers(await c.bridgeBrowsers().catch(() => browsers));
                    note('Disconnected.');
                  } else {
                    note('Checking…');
                    const page = lastTab(await c.bridgeLastTab());
                    setLast(page);
                    note(
                      page && page.app_key === browser.appKey
                        ? `Last page reported ${spokenDuration(Math.max(0, Date.now() / 1000 - page.at))} ago.`
                        : 'Nothing from Safari yet. Turn the extension on in Safari › Settings › Extensions, then switch tabs once.',
                    );
                  }
                } catch (error) {
                  if (action !== 'get-safari' && action !== 'install') note(errorText(error));
                }
              }}
            />
          </>
        )}
      </Form>
      {dialogView}
    </>
  );
}

function Banner(props: { title: string; text: string; action: string; onAction(): void }) {
  return (
    <div class="tracking-banner" role="status">
      <div>
        <strong>{props.title}</strong>
        <p>{props.text}</p>
      </div>
      <button type="button" onClick={props.onAction}>
        {props.action}
      </button>
    </div>
  );
}

function NumberField(props: {
  id: string;
  value: number;
  min: number;
  max: number;
  unit: string;
  disabled: boolean;
  onStore(typed: string): void;
}) {
  return (
    <span class="settings-unit">
      <input
        id={props.id}
        type="number"
        min={props.min}
        max={props.max}
        value={props.value}
        disabled={props.disabled}
        onChange={(e) => props.onStore((e.currentTarget as HTMLInputElement).value)}
      />
      {props.unit}
    </span>
  );
}

function AppList(props: { apps: AppRow[]; armed: string | null; onExclude(app: AppRow, blocked: boolean): void }) {
  if (props.apps.length === 0) return <p class="settings-intro">No applications found.</p>;
  return (
    <ul class="tracking-list" aria-label="Applications">
      {props.apps.map((app) => {
        const armed = props.armed === `app:${app.app_key}`;
        return (
          <li key={app.app_key}>
            <div class="tracking-row-text">
              <span class="tracking-main">{app.app}</span>
              <span class={`tracking-sub${armed ? ' tracking-sub--warn' : ''}`}>
                {armed
                  ? 'Blocking deletes this app’s recorded activity and screenshots. Click Exclude again to confirm.'
                  : `${formatHours(app.seconds)} h recorded`}
              </span>
            </div>
            <label class="check-row">
              <input
                type="checkbox"
                checked={app.blocked}
                onChange={(e) => {
                  const box = e.currentTarget as HTMLInputElement;
                  const blocked = box.checked;
                  box.checked = app.blocked;
                  props.onExclude(app, blocked);
                }}
              />
              <span>Exclude</span>
            </label>
          </li>
        );
      })}
    </ul>
  );
}

type Act = (browser: BrowserRow, action: ReturnType<typeof browserStatus>['actions'][number]) => Promise<void>;
const actionLabels = {
  'get-safari': 'Get the Safari app',
  check: 'Check',
  disconnect: 'Disconnect',
  install: 'Install extension',
  connect: 'Connect',
} as const;

function BrowserList(props: { browsers: BrowserRow[]; last: LastTab | null; notes: Record<string, string>; act: Act }) {
  if (props.browsers.length === 0) return <p class="settings-intro">No supported browsers found on this computer.</p>;
  return (
    <ul class="tracking-list" aria-label="Browsers">
      {props.browsers.map((browser) => {
        const { status, actions } = browserStatus(browser, props.last);
        return (
          <li key={browser.id}>
            <div class="tracking-row-text">
              <span class="tracking-main">{browser.name}</span>
              <span class="tracking-sub">{status}</span>
              {props.notes[browser.id] && <span class="tracking-sub">{props.notes[browser.id]}</span>}
            </div>
            {actions.map((action) => (
              <button type="button" key={action} class="row-action" onClick={() => void props.act(browser, action)}>
                {actionLabels[action]}
              </button>
            ))}
          </li>
        );
      })}
    </ul>
  );
}
