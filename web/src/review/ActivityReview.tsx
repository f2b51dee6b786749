// The activity review: one local day of recorded activity, grouped as the person chooses, with its
// screenshots; selected groups are logged as one entry or turned into a tracking rule.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { EntryForm } from '../entry/EntryForm';
import type { FormServices } from '../entry/formServices';
import { subscribe, type NativeBridge } from '../native/bridge';
import type { Commands } from '../native/commands';
import { SettingKeys } from '../native/settings';
import type { CacheRow, Entry, Permission, Support, TrackerRule } from '../native/types';
import type { FormResult, InitialValues } from '../shell/entryChannel';
import { activityRows, groupActivity, isLogged, siteOf, termMatches, trackTerm, type ActivityGroup, type ActivityRow } from '../tracker';
import { addDays, dayBounds, dayLabel, today } from '../util/calendar';
import { formatHours, spokenDuration } from '../util/duration';
import { newEntryId } from '../util/ids';
import {
  clickSelection,
  clockTime,
  gapSeconds,
  groupShots,
  groupingMode,
  logPlan,
  loggedEntry,
  screenshotUrl,
  selectedIndices,
  shotRows,
  type LogPlan,
  type Selection,
  type ShotRow,
} from './reviewLogic';
import './review.css';

export const permissionChanged = 'activity-permission-changed';

export interface ActivityReviewProps {
  bridge: NativeBridge;
  commands: Commands;
  rules: TrackerRule[];
  onOpenRecordingSettings(): void;
  onCreateRule(term: string): void;
  formServices?: FormServices;
  now?: () => Date;
}

const modes = [
  ['dynamic', 'Natural gaps'],
  ['fixed15', '15-minute blocks'],
  ['item', 'Same item, whole day'],
] as const;

interface LogForm {
  initial: InitialValues;
  plan: LogPlan;
}

const anyRuleMatches = (rules: readonly TrackerRule[], g: ActivityGroup) =>
  rules.some((r) => termMatches(r.term, r.match_mode, { app: g.app, title: g.label, url: g.url }));

export function ActivityReview(props: ActivityReviewProps) {
  const { commands: c, rules } = props;
  const now = props.now ?? (() => new Date());
  const [day, setDay] = useState(() => today(now()));
  const [mode, setMode] = useState<string>('dynamic');
  const [rows, setRows] = useState<ActivityRow[]>([]);
  const [entries, setEntries] = useState<Entry[]>([]);
  const [support, setSupport] = useState<Support | null>(null);
  const [permission, setPermission] = useState<Permission | null>(null);
  const [recording, setRecording] = useState(true);
  const [assign, setAssign] = useState(false);
  const [shotsOn, setShotsOn] = useState(false);
  const [shots, setShots] = useState<ShotRow[]>([]);
  const [folder, setFolder] = useState('');
  const [projects, setProjects] = useState<CacheRow[]>([]);
  const [selection, setSelection] = useState<Selection | null>(null);
  const [form, setForm] = useState<LogForm | null>(null);
  const [large, setLarge] = useState<ShotRow | null>(null);
  const shownDay = useRef(day);
  shownDay.current = day;

  const loadDay = async (d: string) => {
    const [from, to] = dayBounds(d);
    const [r, e, s, p] = await Promise.all([
      c.activityForRange(from, to).catch(() => []),
      c.entriesForDay(d).catch(() => [] as Entry[]),
      c.activitySupport().catch(() => ({ foreground: true, titles: false, input: false })),
      c.activityPermission().catch(() => ({ titles: null as unknown as boolean })),
    ]);
    if (shownDay.current !== d) return;
    setRows(activityRows(r));
    setEntries(e);
    setSupport(s);
    setPermission(p);
    const setting = async (key: string, apply: (v: string | null) => void) => {
      try {
        apply(await c.settingGet(key));
      } catch {
        /* keeps the previous value */
      }
    };
    await Promise.all([
      setting(SettingKeys.enabled, (v) => setRecording(v === '1')),
      setting(SettingKeys.assign, (v) => setAssign(v === '1')),
      setting(SettingKeys.group, (v) => setMode(groupingMode(v))),
    ]);
    const supported = await c.shotSupport().catch(() => false);
    setShotsOn(supported === true);
    if (supported !== true) return setShots([]);
    const [list, dir] = await Promise.all([c.shotsForRange(from, to).catch(() => []), c.shotDir().catch(() => '')]);
    if (shownDay.current !== d) return;
    setShots(shotRows(list));
    setFolder(typeof dir === 'string' ? dir : '');
  };

  useEffect(() => {
    void loadDay(day);
    void c
      .cacheGet('project')
      .then(setProjects)
      .catch(() => undefined);
  }, [day]);

  useEffect(() => {
    const focus = () => void loadDay(shownDay.current);
    window.addEventListener('focus', focus);
    const stop = subscribe(props.bridge, permissionChanged, () => {
      void c
        .activityPermission()
        .then(setPermission)
        .catch(() => undefined);
    });
    return () => {
      window.removeEventListener('focus', focus);
      stop();
    };
  }, []);

  useEffect(() => {
    if (!large) return;
    const close = (e: KeyboardEvent) => e.key === 'Escape' && setLarge(null);
    window.addEventListener('keydown', close);
    return () => window.removeEventListener('keydown', close);
  }, [large]);

  const [from, to] = dayBounds(day);
  const groups = useMemo(() => groupActivity(rows, mode, from, to), [rows, mode, from, to]);
  const logged = useMemo(() => groups.map((g) => isLogged(g, entries)), [groups, entries]);
  const picked = selectedIndices(selection, logged).map((i) => groups[i]);
  const isToday = day === today(now());

  if (!support) return <div class="review" />;

  const changeMode = (value: string) => {
    setMode(groupingMode(value));
    setSelection(null);
    void c.settingSet(SettingKeys.group, value).catch(() => undefined);
  };

  const openLog = async () => {
    const plan = logPlan(picked, groupingMode(mode));
    if (!plan) return;
    let pick = null;
    if (assign) pick = await c.activityLearned(plan.appKey).catch(() => null);
    setForm({
      plan,
      initial: { project_id: pick?.project_id ?? '', activity_id: pick?.activity_id ?? null, notes: plan.notes, seconds: plan.seconds },
    });
  };

  const save = async (result: FormResult) => {
    if (!form) return;
    await c.entrySave(loggedEntry(newEntryId(), day, form.plan, result));
    if (assign) {
      await c
        .activityLearnPut({
          app_key: form.plan.appKey,
          project_id: result.project_id,
          activity_id: result.activity_id,
          task_id: null,
          ticket_id: null,
          updated_at: Math.floor(now().getTime() / 1000),
        })
        .catch(() => undefined);
    }
    setForm(null);
    setSelection(null);
    void loadDay(day);
  };

  const lead = picked[0];
  const term = lead ? trackTerm(lead) : '';
  const leadTracked = lead ? anyRuleMatches(rules, lead) : false;
  const selectedSeconds = picked.reduce((sum, g) => sum + g.seconds, 0);

  return (
    <div class="review">
      <div class="review-bar">
        <button type="button" class="review-step" aria-label="Previous day" onClick={() => setDay(addDays(day, -1))}>
          ‹
        </button>
        <button type="button" class="review-step" aria-label="Next day" onClick={() => setDay(addDays(day, 1))}>
          ›
        </button>
        <span class="review-day">{dayLabel(day, today(now()))}</span>
        <button type="button" class={`review-today${isToday ? ' review-today--dim' : ''}`} onClick={() => setDay(today(now()))}>
          Today
        </button>
        <select aria-label="Group activity" value={groupingMode(mode)} onChange={(e) => changeMode((e.currentTarget as HTMLSelectElement).value)}>
          {modes.map(([value, label]) => (
            <option key={value} value={value}>
              {label}
            </option>
          ))}
        </select>
        <span class="review-total">{formatHours(groups.reduce((s, g) => s + g.seconds, 0))} recorded</span>
      </div>
      {permission?.titles === false && (
        <div class="review-notice review-notice--warn">
          <div>
            <strong>Permission needed</strong>
            <p>Window titles aren’t being recorded. Grant Tovarin Time access in the macOS Accessibility settings.</p>
          </div>
          <button type="button" onClick={() => void c.activityOpenPermissionSettings().catch(() => undefined)}>
            Open System Settings
          </button>
        </div>
      )}
      {!recording && (
        <div class="review-notice">
          <div>
            <strong>Recording is off</strong>
            <p>Nothing new is being recorded. Turn activity recording on under Tracking; anything already recorded is still here.</p>
          </div>
          <button type="button" onClick={props.onOpenRecordingSettings}>
            Open Tracking settings
          </button>
        </div>
      )}
      <div class="review-list">
        {groups.length === 0 ? (
          <p class="review-empty">
            {recording ? 'Nothing recorded yet ' : 'Nothing was recorded '}
            {isToday ? 'today' : 'this day'}.
          </p>
        ) : (
          groups.map((g, i) => {
            const gap = i > 0 ? g.started_at - groups[i - 1].ended_at : 0;
            const site = siteOf(g.url);
            const selected = picked.includes(g);
            return (
              <div class="review-item" key={g.key}>
                {mode !== 'item' && gap >= gapSeconds && <p class="review-gap">Nothing recorded for {spokenDuration(gap)}</p>}
                <button
                  type="button"
                  class={`review-group${selected ? ' review-group--selected' : ''}`}
                  aria-pressed={selected}
                  disabled={logged[i]}
                  onClick={(e) => setSelection(clickSelection(selection, i, e.shiftKey, logged[i]))}
                >
                  <span class="review-time">
                    {clockTime(g.started_at)}–{clockTime(g.ended_at)}
                  </span>
                  <span class="review-label">
                    <span class="review-title">{g.label}</span>
                    <span class="review-app">{site && site !== g.label ? `${g.app} · ${site}` : g.app}</span>
                  </span>
                  <span class="review-hours">{formatHours(g.seconds)}</span>
                  {logged[i] && <span class="badge badge--logged">Logged</span>}
                  {anyRuleMatches(rules, g) && <span class="badge badge--tracked">Tracked</span>}
                </button>
                {g.spans.length > 1 && (
                  <ul class="review-spans">
                    {g.spans.map((s) => (
                      <li key={s.from}>
                        {clockTime(s.from)}–{clockTime(s.to)} <span>{formatHours(s.seconds)}</span>
                      </li>
                    ))}
                  </ul>
                )}
                {shotsOn && <Shots shots={groupShots(g, shots)} folder={folder} onOpen={setLarge} />}
              </div>
            );
          })
        )}
      </div>
      {picked.length > 0 && (
        <div class="review-footer">
          <span class="review-selected">
            {formatHours(selectedSeconds)} selected · {picked.length === 1 ? '1 block' : `${picked.length} blocks`}
          </span>
          <button type="button" class="link" onClick={() => setSelection(null)}>
            Clear
          </button>
          {term !== '' && (
            <button type="button" disabled={leadTracked} onClick={() => props.onCreateRule(term)}>
              {leadTracked ? 'Already tracked' : `Track ${term}`}
            </button>
          )}
          <button type="button" class="primary" onClick={() => void openLog()}>
            Log this time
          </button>
        </div>
      )}
      {form && (
        <div class="review-form">
          <EntryForm
            closing={false}
            isToday={isToday}
            projects={projects}
            inactiveProjects={[]}
            initial={form.initial}
            onClose={() => setForm(null)}
            onSave={save}
            services={props.formServices}
          />
        </div>
      )}
      {large && (
        <button type="button" class="review-large" aria-label="Close screenshot" onClick={() => setLarge(null)}>
          <img src={screenshotUrl(folder, large.path) ?? ''} alt="" />
        </button>
      )}
    </div>
  );
}

function Shots({ shots, folder, onOpen }: { shots: ShotRow[]; folder: string; onOpen(shot: ShotRow): void }) {
  const shown = shots.flatMap((s) => {
    const url = screenshotUrl(folder, s.path);
    return url ? [{ shot: s, url }] : [];
  });
  if (shown.length === 0) return null;
  return (
    <div class="review-shots">
      {shown.map(({ shot, url }) => (
        <button type="button" key={shot.path} aria-label={`Screenshot at ${clockTime(shot.taken_at)}`} onClick={() => onOpen(shot)}>
          <img src={url} loading="lazy" alt="" />
        </button>
      ))}
    </div>
  );
}
