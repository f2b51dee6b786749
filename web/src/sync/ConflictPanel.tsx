// The popover's sync note and the list of refused entries with their two answers.
import type { Entry } from '../native/types';
import { dayLabel, today as todayOf } from '../util/calendar';
import { formatHours } from '../util/duration';
import { conflictText, statusLine, type SyncView } from './status';

interface Props {
  view: SyncView;
  onSendAgain: (entry: Entry) => void;
  onDiscard: (entry: Entry) => void;
  today?: string;
}

export function ConflictPanel({ view, onSendAgain, onDiscard, today = todayOf() }: Props) {
  const line = statusLine(view);
  const count = view.conflicts.length;
  if (line === null && count === 0) return null;
  return (
    <section class="conflicts">
      {line !== null && <p class="note">{line}</p>}
      {count > 0 && (
        <div class="panel conflict-panel">
          <p class="title">{count === 1 ? 'One entry was not accepted' : `${count} entries were not accepted`}</p>
          <ul class="conflict-list" role="list">
            {view.conflicts.map((entry) => (
              <li class="conflict" key={entry.id}>
                <span class="conflict-when">
                  {dayLabel(entry.spent_on, today)} · {formatHours(entry.seconds ?? 0)}
                </span>
                <p class="note">{conflictText(entry)}</p>
                <div class="foot">
                  <button type="button" class="primary" onClick={() => onSendAgain(entry)}>
                    Send it again
                  </button>
                  <button type="button" onClick={() => onDiscard(entry)}>
                    Discard it
                  </button>
                </div>
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}
