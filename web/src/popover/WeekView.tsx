// One week at a time: the day strip with totals, the selected day's entries and the footer.
import { addDays, dateOf, dayLabel, weekDays } from '../util/calendar';
import { formatHours } from '../util/duration';
import type { EntryRow } from './weekModel';

const letters = ['M', 'T', 'W', 'T', 'F', 'S', 'S'];

export interface WeekViewProps {
  today: string;
  weekAnchor: string;
  selectedDay: string;
  totals: Map<string, number>;
  rows: EntryRow[];
  onSelectDay(day: string): void;
  onWeek(anchor: string, selected: string): void;
  onResume(row: EntryRow): void;
  onStop(row: EntryRow): void;
  onEdit(row: EntryRow): void;
  onAdd(): void;
  onSettings(): void;
  presetCount: number;
  onPresets(button: DOMRect): void;
  onEntryMenu(row: EntryRow, x: number, y: number): void;
  /** The week report of the anchor's week, while it is offered. */
  summary?: { busy: boolean; run(): void } | null;
}

export function WeekView(p: WeekViewProps) {
  const days = weekDays(p.weekAnchor);
  const weekTotal = days.reduce((sum, d) => sum + (p.totals.get(d) ?? 0), 0);
  const onToday = p.selectedDay === p.today && p.weekAnchor === p.today;
  const move = (count: number) => p.onWeek(addDays(p.weekAnchor, count), addDays(p.selectedDay, count));
  return (
    <section class="week">
      <div class="week-top">
        <div class="week-date">{dayLabel(p.selectedDay, p.today)}</div>
        <div class="week-total note">{formatHours(weekTotal)} this week</div>
        {p.summary && (
          <button type="button" class="small" disabled={p.summary.busy} onClick={p.summary.run}>
            {p.summary.busy ? 'Generating…' : 'Summary'}
          </button>
        )}
        <button type="button" class={`small${onToday ? ' dim' : ''}`} onClick={() => p.onWeek(p.today, p.today)}>
          Today
        </button>
      </div>
      <div class="week-strip">
        <button type="button" class="week-arrow" aria-label="Previous week" onClick={() => move(-7)}>
          ‹
        </button>
        {days.map((day, i) => (
          <button
            type="button"
            key={day}
            class={`week-day${day === p.selectedDay ? ' week-day--selected' : ''}`}
            aria-label={dateOf(day).toLocaleDateString(undefined, { weekday: 'long', day: 'numeric', month: 'long' })}
            aria-pressed={day === p.selectedDay}
            onClick={() => p.onSelectDay(day)}
          >
            <span class={`week-letter${day === p.today ? ' week-letter--today' : ''}`}>{letters[i]}</span>
            <DayHours seconds={p.totals.get(day) ?? 0} />
          </button>
        ))}
        <button type="button" class="week-arrow" aria-label="Next week" onClick={() => move(7)}>
          ›
        </button>
      </div>
      <div class="week-list" data-no-drag>
        {p.rows.length === 0 && (
          <div class="week-empty note">Nothing logged {p.selectedDay === p.today ? 'today' : 'this day'}.</div>
        )}
        {p.rows.map((row) => {
          const title = row.activity ? `${row.project} · ${row.activity}` : row.project;
          return (
            <div
              key={row.id}
              class={`week-row${row.running ? ' week-row--running' : ''}`}
              onDblClick={() => !row.locked && p.onEdit(row)}
              onContextMenu={(e) => {
                e.preventDefault();
                if (!row.locked) p.onEntryMenu(row, e.clientX, e.clientY);
              }}
            >
              <div class="week-main">
                {row.company && <div class="week-company">{row.company}</div>}
                <div class="week-project" title={title}>
                  {row.project}
                  {row.activity && <span class="week-activity"> · {row.activity}</span>}
                </div>
                {row.notes && (
                  <div class="week-notes" title={row.notes}>
                    {row.notes}
                  </div>
                )}
              </div>
              <div class="week-side" onDblClick={(e) => e.stopPropagation()}>
                <span class="week-row-hours">{formatHours(row.seconds)}</span>
                {row.running ? (
                  <button type="button" class="icon mini" aria-label="Stop" onClick={() => p.onStop(row)}>
                    ■
                  </button>
                ) : row.locked ? (
                  <svg class="week-lock" role="img" aria-label="Locked" viewBox="0 0 16 16" width="24" height="14">
                    <rect x="3.5" y="7" width="9" height="7" rx="1.5" fill="currentColor" />
                    <path d="M5.5 7V5a2.5 2.5 0 0 1 5 0v2" fill="none" stroke="currentColor" stroke-width="1.5" />
                  </svg>
                ) : p.selectedDay === p.today ? (
                  <button type="button" class="icon mini" aria-label="Resume" onClick={() => p.onResume(row)}>
                    ▶
                  </button>
                ) : null}
              </div>
            </div>
          );
        })}
      </div>
      <div class="week-foot">
        <button type="button" class="primary" onClick={p.onAdd}>
          + Add
        </button>
        <button
          type="button"
          onClick={(e) => p.onPresets((e.currentTarget as HTMLElement).getBoundingClientRect())}
        >
          Presets{p.presetCount > 0 ? ` (${p.presetCount})` : ''} ▾
        </button>
        <span class="spacer" />
        <button type="button" class="icon" aria-label="Settings" onClick={p.onSettings}>
          ⚙
        </button>
      </div>
    </section>
  );
}

/** A day's total; long totals take a narrower size so that 9999.00 still fits its day. */
function DayHours({ seconds }: { seconds: number }) {
  const text = formatHours(seconds);
  return <span class={`week-hours${text.length > 5 ? ' week-hours--long' : ''}`}>{text}</span>;
}
