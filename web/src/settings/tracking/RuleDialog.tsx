// The tracking-rule dialog: a term picked from what was recently in front or open in the browser,
// a project and an optional activity; nothing is stored before "Save", and a failed save stays open
// with its reason.
import { useEffect, useRef, useState } from 'preact/hooks';
import { ComboPicker } from '../../entry/ComboPicker';
import { activityGroups, nextFocusable, projectGroups } from '../../entry/matching';
import { errorText } from '../../native/bridge';
import type { Commands } from '../../native/commands';
import { cachedProjectActivities, type ActivityOption } from '../../native/picker';
import type { CacheRow, TrackerRule } from '../../native/types';
import { activityRows, groupActivity } from '../../tracker';
import { dialogTitle, lookBackSeconds, openTabs, saveBlocker, termGroups, type TermSources } from './ruleLogic';

type Picker = 'term' | 'project' | 'activity';

export interface RuleDialogProps {
  commands: Commands;
  rule: TrackerRule;
  rules: TrackerRule[];
  projects: CacheRow[];
  onClose(): void;
  onSaved(): void;
  now?: () => number;
}

const noSources: TermSources = { lastPageUrl: '', tabs: [], openApps: [], recent: [] };

async function readSources(c: Commands, now: number): Promise<TermSources> {
  const from = now - lookBackSeconds;
  const [apps, tabs, rows, last] = await Promise.all([
    c.activityOpenApps().catch(() => null),
    c.bridgeOpenTabs().catch(() => []),
    c.activityForRange(from, now).catch(() => []),
    c.bridgeLastTab().catch(() => null),
  ]);
  const url = last && typeof last === 'object' && typeof last.url === 'string' ? last.url : '';
  return {
    lastPageUrl: url,
    tabs: openTabs(Array.isArray(tabs) ? tabs : []),
    openApps: Array.isArray(apps) ? apps.filter((a): a is string => typeof a === 'string') : [],
    recent: groupActivity(activityRows(Array.isArray(rows) ? rows : []), 'dynamic', from, now),
  };
}

export function RuleDialog(props: RuleDialogProps) {
  const c = props.commands;
  const [rule, setRule] = useState<TrackerRule>(props.rule);
  const [sources, setSources] = useState<TermSources>(noSources);
  const [picker, setPicker] = useState<Picker | null>(null);
  const [query, setQuery] = useState('');
  const [activities, setActivities] = useState<ActivityOption[]>([]);
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const termField = useRef<HTMLInputElement>(null);
  const matchField = useRef<HTMLSelectElement>(null);
  const descriptionField = useRef<HTMLInputElement>(null);
  const buttons = { term: useRef<HTMLButtonElement | null>(null), project: useRef<HTMLButtonElement | null>(null), activity: useRef<HTMLButtonElement | null>(null) };

  useEffect(() => {
    void readSources(c, props.now?.() ?? Math.floor(Date.now() / 1000)).then(setSources);
  }, []);

  useEffect(() => {
    setActivities([]);
    if (!rule.project_id) return;
    const wanted = rule.project_id;
    let live = true;
    void cachedProjectActivities(c.cacheGet, wanted)
      .then((list) => live && setActivities(list))
      .catch(() => undefined);
    return () => void (live = false);
  }, [rule.project_id]);

  const active = props.projects;
  const termOptions = termGroups(sources, '');
  const groups =
    picker === 'term'
      ? termGroups(sources, query)
      : picker === 'project'
        ? projectGroups(active, query)
        : picker === 'activity'
          ? query === ''
            ? [{ key: 'none', items: [{ id: '', label: 'No activity' }] }, ...activityGroups(activities, '')]
            : activityGroups(activities, query)
          : [];

  const openPicker = (which: Picker, q: string) => {
    setPicker(which);
    setQuery(q);
  };
  const closePicker = () => {
    setPicker(null);
    setQuery('');
  };
  const pick = (which: Picker, id: string) => {
    closePicker();
    if (which === 'term') {
      setRule((r) => ({ ...r, term: id }));
      requestAnimationFrame(() => termField.current?.focus());
    } else if (which === 'project') setRule((r) => ({ ...r, project_id: id, activity_id: null }));
    else setRule((r) => ({ ...r, activity_id: id === '' ? null : id }));
  };

  const blocker = saveBlocker(rule);
  const save = async () => {
    if (blocker || saving) return;
    setSaving(true);
    setFailure(null);
    try {
      await c.trackerRuleSave({ ...rule, term: rule.term.trim() });
    } catch (error) {
      setSaving(false);
      setFailure(errorText(error));
      return;
    }
    props.onSaved();
    props.onClose();
  };

  const live = useRef({ picker, groups, activities, pick, openPicker, closePicker, onClose: props.onClose });
  live.current = { picker, groups, activities, pick, openPicker, closePicker, onClose: props.onClose };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const s = live.current;
      if (e.key === 'Escape') {
        e.preventDefault();
        if (s.picker) s.closePicker();
        else s.onClose();
      } else if (e.key === 'Enter' && s.picker) {
        e.preventDefault();
        const first = s.groups[0]?.items[0];
        if (first) s.pick(s.picker, first.id);
      } else if (e.key === 'Tab' && s.picker) {
        e.preventDefault();
        const controls: { picker?: Picker; field?: { current: HTMLElement | null }; disabled?: boolean }[] = [
          { picker: 'term' },
          { field: termField },
          { field: matchField },
          { picker: 'project' },
          { picker: 'activity', disabled: s.activities.length === 0 },
          { field: descriptionField },
        ];
        const at = controls.findIndex((x) => x.picker === s.picker);
        const next = nextFocusable(controls, at, e.shiftKey);
        const target = next === null ? null : controls[next];
        if (!target) {
          const own = buttons[s.picker].current;
          s.closePicker();
          own?.focus();
        } else if (target.picker) s.openPicker(target.picker, '');
        else {
          s.closePicker();
          target.field?.current?.focus();
        }
      }
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, []);

  const flag = (field: 'when_running' | 'auto_start') => (e: Event) =>
    setRule((r) => ({ ...r, [field]: (e.currentTarget as HTMLInputElement).checked ? 1 : 0 }));
  const project = active.find((p) => p.id === rule.project_id);
  const activity = activities.find((a) => a.id === rule.activity_id);
  const pickerProps = (which: Picker) => ({
    open: picker === which,
    query,
    groups: picker === which ? groups : [],
    onQuery: setQuery,
    onOpen: (q: string) => openPicker(which, q),
    onClose: closePicker,
    onPick: (id: string) => pick(which, id),
    buttonRef: buttons[which],
  });

  return (
    <div class="rule-backdrop">
      <div class="rule-dialog" role="dialog" aria-modal="true" aria-label="Tracking rule">
        <h2 class="rule-title">{dialogTitle(props.rule, props.rules)}</h2>
        {termOptions.length > 0 && (
          <div class="rule-row">
            <span class="rule-label">Pick from</span>
            <ComboPicker
              label="Pick an app or site to track"
              placeholder="Something you’ve used…"
              searchPlaceholder="Search apps and sites…"
              value=""
              selectedId={null}
              {...pickerProps('term')}
            />
          </div>
        )}
        <label class="rule-row">
          <span class="rule-label">When app or window contains</span>
          <input
            ref={termField}
            type="text"
            placeholder="figma"
            value={rule.term}
            onInput={(e) => setRule({ ...rule, term: (e.currentTarget as HTMLInputElement).value })}
          />
        </label>
        <label class="rule-row">
          <span class="rule-label">Match using</span>
          <select
            ref={matchField}
            value={rule.match_mode}
            onChange={(e) => setRule({ ...rule, match_mode: (e.currentTarget as HTMLSelectElement).value === 'words' ? 'words' : 'phrase' })}
          >
            <option value="phrase">Exact phrase</option>
            <option value="words">All words (any order)</option>
          </select>
        </label>
        <div class="rule-row">
          <span class="rule-label">Track as</span>
          <ComboPicker
            label="Track as project"
            placeholder="Choose a project…"
            searchPlaceholder="Search projects or companies…"
            value={project ? (project.sub ? `${project.sub} · ${project.label}` : project.label) : ''}
            selectedId={rule.project_id || null}
            {...pickerProps('project')}
          />
        </div>
        {activities.length > 0 && (
          <div class="rule-row">
            <span class="rule-label">Activity</span>
            <ComboPicker
              label="Activity"
              placeholder="No activity"
              searchPlaceholder="Search activities…"
              value={activity?.name ?? ''}
              selectedId={rule.activity_id ?? ''}
              short
              {...pickerProps('activity')}
            />
          </div>
        )}
        <label class="rule-row">
          <span class="rule-label">Description (optional)</span>
          <input
            ref={descriptionField}
            type="text"
            value={rule.description}
            onInput={(e) => setRule({ ...rule, description: (e.currentTarget as HTMLInputElement).value })}
          />
        </label>
        <div class="rule-row">
          <label class="check-row">
            <input
              type="checkbox"
              checked={rule.when_running === 1}
              onChange={flag('when_running')}
            />
            <span>Let this rule stop a running timer and take over</span>
          </label>
          <p class="note">
            Off, this rule never stops a timer you started yourself. Following another rule’s timer, it starts straight away
            and the earlier one stops after the grace period under Autotracker. On, it stops whatever clock is going and starts
            its own instead — it does not add a second one.
          </p>
        </div>
        <label class="check-row">
          <input
            type="checkbox"
            checked={rule.auto_start === 1}
            onChange={flag('auto_start')}
          />
          <span>Start timer without asking</span>
        </label>
        {blocker && <p class="note">{blocker}</p>}
        {failure && (
          <p class="rule-failure" role="alert">
            {failure}
          </p>
        )}
        <div class="rule-buttons">
          <button type="button" onClick={props.onClose}>
            Cancel
          </button>
          <button type="button" class="primary" disabled={blocker !== null || saving} onClick={() => void save()}>
            Save
          </button>
        </div>
      </div>
    </div>
  );
}
