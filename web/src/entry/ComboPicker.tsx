// A searchable picker: a button that opens a search field above grouped items. The parent owns
// the open state and the query, so one picker of a form is open at a time and they share a query.
import { useEffect, useLayoutEffect, useRef } from 'preact/hooks';
import type { PickerGroup } from './matching';

export interface ComboPickerProps {
  label: string;
  placeholder: string;
  searchPlaceholder: string;
  disabled?: boolean;
  value: string;
  selectedId: string | null;
  groups: PickerGroup[];
  open: boolean;
  query: string;
  onQuery(query: string): void;
  onOpen(query: string): void;
  onClose(): void;
  onPick(id: string): void;
  short?: boolean;
  tooltip?: string;
  /** The trigger button, so the form can focus it. */
  buttonRef?: { current: HTMLButtonElement | null };
}

/** A key that opens a closed picker: the arrows, or one printable character other than space. */
export function openingQuery(e: { key: string; metaKey: boolean; ctrlKey: boolean; altKey: boolean }): string | null {
  if (e.metaKey || e.ctrlKey || e.altKey) return null;
  if (e.key === 'ArrowDown' || e.key === 'ArrowUp') return '';
  if ([...e.key].length === 1 && e.key !== ' ') return e.key;
  return null;
}

export function ComboPicker(props: ComboPickerProps) {
  const { open, query, groups, selectedId } = props;
  const root = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const search = useRef<HTMLInputElement>(null);
  const ownButton = useRef<HTMLButtonElement | null>(null);
  const buttonRef = props.buttonRef ?? ownButton;

  useEffect(() => {
    if (open) search.current?.focus();
  }, [open]);

  useLayoutEffect(() => {
    if (!open || !list.current) return;
    if (query !== '') list.current.scrollTop = 0;
    else list.current.querySelector('[aria-selected="true"]')?.scrollIntoView?.({ block: 'nearest' });
  }, [open, query]);

  useEffect(() => {
    if (!open) return;
    const outside = (e: MouseEvent) => {
      if (root.current && !root.current.contains(e.target as Node)) props.onClose();
    };
    document.addEventListener('mousedown', outside);
    return () => document.removeEventListener('mousedown', outside);
  }, [open, props.onClose]);

  const empty = props.value === '';
  return (
    <div class={`picker${props.short ? ' picker--short' : ''}${open ? ' picker--open' : ''}`} ref={root}>
      <button
        type="button"
        class={`picker-trigger${empty ? ' picker-trigger--empty' : ''}`}
        ref={buttonRef}
        aria-label={props.label}
        aria-haspopup="listbox"
        aria-expanded={open}
        disabled={props.disabled}
        title={props.tooltip || undefined}
        onClick={() => (open ? props.onClose() : props.onOpen(''))}
        onKeyDown={(e) => {
          if (open) return;
          const q = openingQuery(e);
          if (q === null) return;
          e.preventDefault();
          props.onOpen(q);
        }}
      >
        <span class="picker-value">{empty ? props.placeholder : props.value}</span>
        <span class="picker-caret" aria-hidden="true" />
      </button>
      {open && (
        <div class="picker-panel">
          <input
            ref={search}
            class="picker-search"
            type="text"
            value={query}
            placeholder={props.searchPlaceholder}
            aria-label={props.searchPlaceholder}
            autocomplete="off"
            autocorrect="off"
            autocapitalize="off"
            spellcheck={false}
            onInput={(e) => props.onQuery((e.target as HTMLInputElement).value)}
          />
          <div class="picker-list" ref={list} role="listbox" aria-label={props.label}>
            {groups.length === 0 && <div class="note picker-none">No match.</div>}
            {groups.map((g) => (
              <div class="picker-group" key={g.key}>
                {g.header && <div class="picker-header">{g.header}</div>}
                {g.items.map((item) => (
                  <button
                    type="button"
                    key={item.id}
                    role="option"
                    class="picker-item"
                    aria-selected={item.id === selectedId}
                    title={item.label}
                    onClick={() => props.onPick(item.id)}
                  >
                    {item.label}
                  </button>
                ))}
              </div>
            ))}
          </div>
        </div>
      )}
    </div>
  );
}
