// The week view's menus: the entry menu at the pointer and the presets menu above its button, each
// over a backdrop that closes it on a click or a right click.
import type { ComponentChildren } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { formatHours } from '../util/duration';
import { placeEntryMenu, placePresetMenu, type Point, type Size } from './menuPlacement';
import type { PresetRow } from './presets';

const windowSize = (): Size => ({ width: window.innerWidth, height: window.innerHeight });

/** Measures the menu whenever `remeasure` changes and places it with `place`. */
function useMenuPlace(place: (menu: Size) => Point, remeasure: unknown) {
  const ref = useRef<HTMLDivElement>(null);
  const [point, setPoint] = useState<Point | null>(null);
  useLayoutEffect(() => {
    const menu = ref.current;
    if (!menu) return;
    const rect = menu.getBoundingClientRect();
    setPoint(place({ width: rect.width, height: rect.height }));
  }, [remeasure]);
  return [ref, point] as const;
}

/** Escape as the menu's own key; nothing behind the menu hears it. */
function useEscape(onEscape: () => void) {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      onEscape();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [onEscape]);
}

function Backdrop({ onClose, children }: { onClose(): void; children: ComponentChildren }) {
  const close = (e: Event) => {
    if (e.target !== e.currentTarget) return;
    e.preventDefault();
    onClose();
  };
  return (
    <div class="menu-backdrop" data-no-drag onClick={close} onContextMenu={close}>
      {children}
    </div>
  );
}

const placed = (point: Point | null) =>
  point ? { left: `${point.left}px`, top: `${point.top}px` } : { left: '0px', top: '0px', visibility: 'hidden' };

export interface EntryMenuProps {
  x: number;
  y: number;
  running: boolean;
  alreadyPreset: boolean;
  onEdit(): void;
  onSavePreset(): void;
  onDelete(): void;
  onClose(): void;
}

export function EntryMenu(p: EntryMenuProps) {
  const [armed, setArmed] = useState(false);
  const [ref, point] = useMenuPlace((menu) => placeEntryMenu(p.x, p.y, menu, windowSize()), armed);
  useEscape(() => (armed ? setArmed(false) : p.onClose()));
  const presetTitle = p.running
    ? 'The clock is still going — stop it first, so the preset keeps a finished duration'
    : p.alreadyPreset
      ? 'The footer already has this exact preset'
      : undefined;
  return (
    <Backdrop onClose={p.onClose}>
      <div class="menu" role="menu" ref={ref} style={placed(point)}>
        <button type="button" role="menuitem" class="menu-item" onClick={p.onEdit}>
          Edit
        </button>
        <button
          type="button"
          role="menuitem"
          class="menu-item"
          disabled={p.running || p.alreadyPreset}
          title={presetTitle}
          onClick={p.onSavePreset}
        >
          {p.alreadyPreset && !p.running ? 'Already a preset' : 'Save as preset'}
        </button>
        <button
          type="button"
          role="menuitem"
          class={`menu-item menu-item--danger${armed ? ' menu-item--armed' : ''}`}
          disabled={p.running}
          title={p.running ? 'The clock is still going — stop it first' : undefined}
          onClick={() => (armed ? p.onDelete() : setArmed(true))}
        >
          {armed ? 'Click again to delete' : 'Delete'}
        </button>
      </div>
    </Backdrop>
  );
}

export interface PresetMenuProps {
  anchor: { left: number; top: number };
  rows: PresetRow[];
  onUse(id: string): void;
  onRemove(id: string): void;
  onClose(): void;
}

export function PresetMenu(p: PresetMenuProps) {
  const [ref, point] = useMenuPlace((menu) => placePresetMenu(p.anchor, menu, windowSize()), p.rows.length);
  useEscape(p.onClose);
  return (
    <Backdrop onClose={p.onClose}>
      <div class="menu menu--presets" role="menu" ref={ref} style={placed(point)}>
        {p.rows.length === 0 ? (
          <p class="note menu-empty">Right-click an entry and choose “Save as preset”.</p>
        ) : (
          p.rows.map((row) => (
            <div class="preset-row" key={row.id}>
              <button
                type="button"
                role="menuitem"
                class="menu-item preset-use"
                title={row.sub ? `${row.label}\n${row.sub}` : row.label}
                onClick={() => p.onUse(row.id)}
              >
                <span class="preset-text">
                  <span class="preset-label">{row.label}</span>
                  {row.sub && <span class="preset-sub">{row.sub}</span>}
                </span>
                <span class="preset-hours">{formatHours(row.seconds)}</span>
              </button>
              <button
                type="button"
                class="menu-item preset-remove"
                aria-label={`Remove preset ${row.label}`}
                onClick={() => p.onRemove(row.id)}
              >
                ×
              </button>
            </div>
          ))
        )}
      </div>
    </Backdrop>
  );
}
