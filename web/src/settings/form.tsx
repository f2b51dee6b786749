// The parts every settings form is built of: labelled rows, notes, introductions and separators.
import type { ComponentChildren } from 'preact';

export function Form({ children }: { children: ComponentChildren }) {
  return <div class="settings-form">{children}</div>;
}

/** One row: the label on the left, the stacked controls and notes on the right. */
export function Row({ label, labelFor, children }: { label: string; labelFor?: string; children: ComponentChildren }) {
  return (
    <>
      <label class="settings-label" for={labelFor}>
        {label}
      </label>
      <div class="settings-control">{children}</div>
    </>
  );
}

export function Intro({ children }: { children: ComponentChildren }) {
  return <p class="settings-intro">{children}</p>;
}

export function Separator() {
  return <div class="settings-sep" role="separator" />;
}

export function Note({ children }: { children: ComponentChildren }) {
  return <p class="note">{children}</p>;
}

/** A checkbox named by its row's label; `text` is shown beside it when the row's label does not say it all. */
export function Check(props: { id: string; text?: string; checked: boolean; disabled?: boolean; onChange(on: boolean): void }) {
  return (
    <label class="check-row" for={props.id}>
      <input
        id={props.id}
        type="checkbox"
        checked={props.checked}
        disabled={props.disabled}
        onChange={(e) => props.onChange((e.currentTarget as HTMLInputElement).checked)}
      />
      {props.text && <span>{props.text}</span>}
    </label>
  );
}

/** A drop-down of [value, label] pairs. */
export function Choice(props: {
  id: string;
  value: string;
  options: readonly (readonly [string, string])[];
  disabled?: boolean;
  onChange(value: string): void;
}) {
  return (
    <select
      id={props.id}
      value={props.value}
      disabled={props.disabled}
      onChange={(e) => props.onChange((e.currentTarget as HTMLSelectElement).value)}
    >
      {props.options.map(([value, label]) => (
        <option key={value} value={value}>
          {label}
        </option>
      ))}
    </select>
  );
}
