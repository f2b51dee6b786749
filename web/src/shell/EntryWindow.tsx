// The `entry` window: loads the payload and the project lists, draws a fresh form for every
// "entry:open", and hands saves and closes to `main`.
import type { ComponentType } from 'preact';
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { subscribe, type NativeBridge } from '../native/bridge';
import type { CacheRow } from '../native/types';
import { entryChannel, entryOpen, parsePayload, type EntryFormPayload, type FormResult, type InitialValues } from './entryChannel';
import './entryWindow.css';

/** Milliseconds between the form's closing animation starting and "entry:close". */
export const closeDelayMs = 110;

export interface EntryFormProps {
  closing: boolean;
  isToday: boolean;
  projects: CacheRow[];
  inactiveProjects: CacheRow[];
  initial: InitialValues | null;
  onClose: () => void;
  onSave: (result: FormResult) => Promise<void>;
}

interface Props {
  bridge: NativeBridge;
  Form: ComponentType<EntryFormProps>;
}

export function EntryWindow({ bridge, Form }: Props) {
  const channel = useMemo(() => entryChannel(bridge), [bridge]);
  const [payload, setPayload] = useState<EntryFormPayload | null>(null);
  const [generation, setGeneration] = useState(0);
  const [closing, setClosing] = useState(false);
  const [projects, setProjects] = useState<{ active: CacheRow[]; inactive: CacheRow[] } | null>(null);

  // The payload read in flight, if any: a close that falls due meanwhile waits for it, so that a
  // form about to be drawn afresh is not closed by the one it replaces.
  const loading = useRef<Promise<void>>(Promise.resolve());
  // Payloads taken so far, counted as they are taken (the generation follows on the next render).
  const taken = useRef(0);

  useEffect(() => {
    let live = true;
    const load = async () => {
      let next: EntryFormPayload | null = null;
      try {
        next = parsePayload(await bridge.invoke('entry_form_payload'));
      } catch {
        /* nothing changes */
      }
      if (!live || !next) return;
      taken.current += 1;
      setPayload(next);
      setClosing(false);
      setGeneration((g) => g + 1);
    };
    loading.current = load();
    const stop = subscribe(bridge, entryOpen, () => (loading.current = load()));
    return () => {
      live = false;
      stop();
    };
  }, [bridge]);

  useEffect(() => {
    if (generation === 0) return;
    let live = true;
    const rows = (kind: string) =>
      (bridge.invoke('cache_get', { kind }) as Promise<CacheRow[]>).catch(() => [] as CacheRow[]);
    void Promise.all([rows('project'), rows('inactive_project')]).then(([active, inactive]) => {
      if (live) setProjects({ active, inactive });
    });
    return () => {
      live = false;
    };
  }, [bridge, generation]);

  useEffect(() => {
    if (!closing) return;
    const closingForm = taken.current;
    const timer = setTimeout(() => {
      void loading.current.then(() => {
        if (taken.current === closingForm) void channel.close();
      });
    }, closeDelayMs);
    return () => clearTimeout(timer);
  }, [closing, generation, channel]);

  if (!payload || !projects) return <div class="entry-window" />;
  return (
    <div class="entry-window">
      <Form
        key={generation}
        closing={closing}
        isToday={payload.isToday}
        projects={projects.active}
        inactiveProjects={projects.inactive}
        initial={payload.initial}
        onClose={() => setClosing(true)}
        onSave={async (result) => {
          const savingForm = taken.current;
          await channel.save(result);
          // A fresh form taken while the save was out stays open.
          if (taken.current === savingForm) setClosing(true);
        }}
      />
    </div>
  );
}
