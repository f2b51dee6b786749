// The tray title: the shown timer's hours, else today's last finished timer entry, else "0.00".
import type { Entry } from '../native/types';
import { formatHours } from '../util/duration';

export interface TrayTitle {
  text: string;
  running: boolean;
}

export function trayTitle(shown: Entry | null, lastEnded: Entry | null, now: number, today: string): TrayTitle {
  if (shown && shown.started_at != null) return { text: formatHours(now - shown.started_at), running: true };
  if (lastEnded && lastEnded.started_at != null && lastEnded.ended_at != null && lastEnded.spent_on === today) {
    return { text: formatHours(lastEnded.seconds ?? 0), running: false };
  }
  return { text: '0.00', running: shown != null };
}
