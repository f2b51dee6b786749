// The week view's menus and presets, as the popover wires them: the preset list read once at
// load, the entry menu, the presets menu and the summary button.
import { useEffect, useMemo, useState } from 'preact/hooks';
import type { Commands } from '../native/commands';
import { SettingKeys } from '../native/settings';
import type { Entry, Preset } from '../native/types';
import { weekStart } from '../util/calendar';
import { EntryMenu, PresetMenu } from './PopupMenus';
import { PresetList, presetRows } from './presets';
import type { TimerController, TimerState } from './timerController';
import type { Lookups } from './weekModel';
import type { WeekViewProps } from './WeekView';

export interface WeekMenuServices {
  commands: Commands;
  now(): number;
  newId(): string;
  /** Makes the week report of the week holding that day; absent where no report is built. */
  weekSummary?(day: string): Promise<void>;
}

type OpenMenu = { kind: 'entry'; entry: Entry; running: boolean; x: number; y: number } | { kind: 'presets'; anchor: DOMRect };

export function useWeekMenus(s: WeekMenuServices, controller: TimerController, state: TimerState, lookups: Lookups) {
  const list = useMemo(
    () =>
      new PresetList({
        commands: s.commands,
        now: s.now,
        newId: s.newId,
        afterBooking: async () => {
          await controller.reloadRunning();
          await controller.syncAndReload();
        },
      }),
    [],
  );
  const [presets, setPresets] = useState<Preset[]>([]);
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const [recording, setRecording] = useState(false);
  const [summarising, setSummarising] = useState(false);

  useEffect(() => {
    const stop = list.subscribe(setPresets);
    void list.load();
    return stop;
  }, []);
  useEffect(() => {
    void s.commands.settingGet(SettingKeys.enabled).then((v) => setRecording(v === '1'), () => undefined);
  }, [state.reloads]);

  const close = () => setMenu(null);
  // The row may show the entry as the week last loaded it; the delete writes the stored one, so a
  // change saved since (an edit a moment ago) is neither overwritten nor lost to the undo.
  const deleteStored = async (shown: Entry) => {
    const stored = await s.commands.entriesForDay(shown.spent_on).catch(() => [] as Entry[]);
    await controller.deleteEntry(stored.find((e) => e.id === shown.id) ?? shown);
  };
  const offered = s.weekSummary && recording && weekStart(state.weekAnchor) !== weekStart(state.today);
  const summary = offered
    ? {
        busy: summarising,
        run: () => {
          setSummarising(true);
          void s.weekSummary!(state.weekAnchor)
            .catch(() => undefined)
            .finally(() => setSummarising(false));
        },
      }
    : null;

  const weekProps: Pick<WeekViewProps, 'presetCount' | 'onPresets' | 'onEntryMenu' | 'summary'> = {
    presetCount: presets.length,
    onPresets: (anchor) => setMenu({ kind: 'presets', anchor }),
    onEntryMenu: (row, x, y) => setMenu({ kind: 'entry', entry: row.entry, running: row.running, x, y }),
    summary,
  };

  let menus = null;
  if (menu?.kind === 'entry') {
    const { entry } = menu;
    menus = (
      <EntryMenu
        x={menu.x}
        y={menu.y}
        running={menu.running}
        alreadyPreset={list.has(entry)}
        onEdit={() => {
          close();
          controller.setOpenForm({ day: entry.spent_on, entry, seed: null });
        }}
        onSavePreset={() => {
          close();
          list.save(entry);
        }}
        onDelete={() => {
          close();
          void deleteStored(entry);
        }}
        onClose={close}
      />
    );
  } else if (menu?.kind === 'presets') {
    menus = (
      <PresetMenu
        anchor={menu.anchor}
        rows={presetRows(presets, lookups)}
        onUse={(id) => {
          close();
          void list.use(id, state.selectedDay);
        }}
        onRemove={(id) => list.remove(id)}
        onClose={close}
      />
    );
  }
  return { weekProps, menus };
}
