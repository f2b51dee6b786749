// The time-entry form: a project, an optional activity, notes and a time. It never writes an entry:
// it hands its result to `onSave` and waits.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { errorText } from '../native/bridge';
import type { ActivityOption } from '../native/picker';
import type { EntryFormProps } from '../shell/EntryWindow';
import { cleanDurationInput } from '../util/duration';
import { ComboPicker } from './ComboPicker';
import { activityPlaceholder, checkSave, formLabels, openingValues, projectShownValue } from './formLogic';
import { formServices, type FormServices } from './formServices';
import { activityGroups, nextFocusable, projectGroups } from './matching';
import './entry.css';

type Picker = 'project' | 'activity';

export function EntryForm(props: EntryFormProps & { services?: FormServices }) {
  const services = props.services ?? formServices();
  const { projects, inactiveProjects, initial, isToday } = props;
  const prefilled = initial != null;
  const opening = useMemo(() => openingValues(initial, projects, inactiveProjects), []);

  const [project, setProject] = useState(opening.project);
  const [activityId, setActivityId] = useState(opening.activityId);
  const [notes, setNotes] = useState(opening.notes);
  const [time, setTime] = useState(opening.time);
  const [picker, setPicker] = useState<Picker | null>(null);
  const [query, setQuery] = useState('');
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [activities, setActivities] = useState<ActivityOption[]>([]);
  const [loading, setLoading] = useState(false);
  const remembered = useRef<string | null>(null);

  const projectButton = useRef<HTMLButtonElement | null>(null);
  const activityButton = useRef<HTMLButtonElement | null>(null);
  const notesField = useRef<HTMLTextAreaElement>(null);
  const timeField = useRef<HTMLInputElement>(null);

  // A new form remembers the last project and activity it was saved with.
  useEffect(() => {
    if (prefilled) return;
    let live = true;
    void (async () => {
      const [lastProject, lastActivity] = await Promise.all(
        ['last_project_id', 'last_activity_id'].map((k) => services.settingGet(k).catch(() => null)),
      );
      const found = projects.find((p) => p.id === lastProject);
      if (!live || !found) return;
      remembered.current = lastActivity || null;
      setProject((current) => current ?? found);
    })();
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    setActivities([]);
    if (!project) return;
    let live = true;
    setLoading(true);
    services
      .activities(project.id)
      .catch(() => [] as ActivityOption[])
      .then((options) => {
        if (!live) return;
        setActivities(options);
        setLoading(false);
        const wanted = remembered.current;
        remembered.current = null;
        if (wanted && options.some((o) => o.id === wanted)) setActivityId(wanted);
      });
    return () => {
      live = false;
    };
  }, [project?.id]);

  useLayoutEffect(() => {
    const field = notesField.current;
    if (!field) return;
    field.style.height = 'auto';
    field.style.height = `${field.scrollHeight + 2}px`;
  }, [notes]);

  const activityDisabled = !project || loading;
  const groups =
    picker === 'project' ? projectGroups(projects, query) : picker === 'activity' ? activityGroups(activities, query) : [];
  const activity = activities.find((a) => a.id === activityId) ?? null;

  const openPicker = (which: Picker, q: string) => {
    setPicker(which);
    setQuery(q);
  };
  const closePicker = useCallback(() => setPicker(null), []);
  const pick = (which: Picker, id: string) => {
    if (which === 'project') {
      setProject(projects.find((p) => p.id === id) ?? null);
      setActivityId(null);
    } else {
      setActivityId(id === '' ? null : id);
    }
    setPicker(null);
  };

  const save = async () => {
    if (saving) return;
    const checked = checkSave({ project, activityId, notes, time }, prefilled, isToday);
    if ('error' in checked) {
      setError(checked.error);
      return;
    }
    setError(null);
    setSaving(true);
    try {
      await props.onSave(checked.result);
    } catch (e) {
      setError(`Error: ${errorText(e)}`);
      setSaving(false);
      return;
    }
    if (!prefilled) {
      await Promise.all([
        services.settingSet('last_project_id', checked.result.project_id).catch(() => undefined),
        services.settingSet('last_activity_id', checked.result.activity_id ?? '').catch(() => undefined),
      ]);
    }
  };

  const state = { picker, groups, saving, activityDisabled, save };
  const live = useRef(state);
  live.current = state;

  useEffect(() => {
    const fields = () => [
      { picker: 'project' as Picker, disabled: false },
      { picker: 'activity' as Picker, disabled: live.current.activityDisabled },
      { field: notesField, disabled: false },
      { field: timeField, disabled: false },
    ];
    const onKey = (e: KeyboardEvent) => {
      const s = live.current;
      if (e.key === 'Tab' && s.picker) {
        e.preventDefault();
        const list = fields();
        const at = list.findIndex((f) => 'picker' in f && f.picker === s.picker);
        const next = nextFocusable(list, at, e.shiftKey);
        const target = next === null ? null : list[next];
        if (!target) {
          const own = s.picker === 'project' ? projectButton : activityButton;
          setPicker(null);
          own.current?.focus();
        } else if ('picker' in target && target.picker) {
          openPicker(target.picker, '');
        } else if ('field' in target && target.field) {
          setPicker(null);
          target.field.current?.focus();
        }
      } else if (e.key === 'Escape') {
        e.preventDefault();
        if (s.picker) setPicker(null);
        else props.onClose();
      } else if (e.key === 'Enter') {
        if (s.saving) {
          e.preventDefault();
          return;
        }
        if (s.picker) {
          e.preventDefault();
          const first = s.groups[0]?.items[0];
          if (first) pick(s.picker, first.id);
          return;
        }
        if (e.target === notesField.current && !e.metaKey && !e.ctrlKey) return;
        e.preventDefault();
        void s.save();
      }
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, []);

  const labels = formLabels(prefilled, isToday, time, saving);
  const shownProject = projectShownValue(project);
  return (
    <div class={`entry-backdrop${props.closing ? ' entry-backdrop--closing' : ''}`}>
      <form
        class="entry-card"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <h1 class="entry-title">{labels.heading}</h1>
        <ComboPicker
          label="Project"
          placeholder="Project"
          searchPlaceholder="Search projects or companies…"
          value={shownProject}
          tooltip={shownProject}
          selectedId={project?.id ?? null}
          groups={picker === 'project' ? groups : []}
          open={picker === 'project'}
          query={query}
          onQuery={setQuery}
          onOpen={(q) => openPicker('project', q)}
          onClose={closePicker}
          onPick={(id) => pick('project', id)}
          buttonRef={projectButton}
        />
        <ComboPicker
          short
          label="Activity"
          placeholder={activityPlaceholder(project != null, loading)}
          searchPlaceholder="Search activities…"
          disabled={activityDisabled}
          value={activity?.name ?? ''}
          tooltip={activity?.name}
          selectedId={activityId}
          groups={picker === 'activity' ? groups : []}
          open={picker === 'activity'}
          query={query}
          onQuery={setQuery}
          onOpen={(q) => openPicker('activity', q)}
          onClose={closePicker}
          onPick={(id) => pick('activity', id)}
          buttonRef={activityButton}
        />
        <div class="entry-row">
          <textarea
            ref={notesField}
            class="entry-notes"
            rows={2}
            aria-label="Description"
            placeholder="Notes (optional)"
            value={notes}
            onInput={(e) => setNotes((e.target as HTMLTextAreaElement).value)}
          />
          <input
            ref={timeField}
            id="entry-time"
            class="entry-time"
            type="text"
            inputMode="decimal"
            aria-label={labels.timeLabel}
            title={labels.timeLabel}
            placeholder={labels.timePlaceholder}
            value={time}
            onInput={(e) => {
              const field = e.target as HTMLInputElement;
              const cleaned = cleanDurationInput(field.value);
              field.value = cleaned;
              setTime(cleaned);
            }}
          />
        </div>
        <label class="note entry-time-label" for="entry-time">
          {labels.timeLabel}
        </label>
        {error && (
          <div class="err" role="alert">
            {error}
          </div>
        )}
        <div class="entry-buttons">
          <button type="button" disabled={saving} onClick={() => props.onClose()}>
            Cancel
          </button>
          <button type="submit" class="accent" disabled={!project || saving}>
            {labels.mainButton}
          </button>
        </div>
      </form>
    </div>
  );
}
