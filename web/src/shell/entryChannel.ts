// The entry window's side of the entry-form protocol: "entry:save" {token, input} to `main`,
// answered by "entry:saved" {token, error}; "entry:close" once the form has closed.
import { quietUnlisten, type NativeBridge } from '../native/bridge';

/** What the entry form hands over; null seconds start a running timer. */
export interface FormResult {
  project_id: string;
  activity_id: string | null;
  notes: string;
  seconds: number | null;
}

export interface InitialValues {
  project_id?: string;
  activity_id?: string | null;
  notes?: string;
  seconds?: number;
}

export interface EntryFormPayload {
  day: string;
  isToday: boolean;
  initial: InitialValues | null;
}

export interface SaveAnswer {
  token: number;
  error: string | null;
}

export const entrySave = 'entry:save';
export const entrySaved = 'entry:saved';
export const entryClose = 'entry:close';
export const entryOpen = 'entry:open';

/** The payload text of `entry_form_payload`, or null when it is not a JSON object. */
export function parsePayload(text: unknown): EntryFormPayload | null {
  if (typeof text !== 'string') return null;
  try {
    const value = JSON.parse(text);
    if (typeof value !== 'object' || value === null) return null;
    const initial = typeof value.initial === 'object' && value.initial !== null ? value.initial : null;
    return { day: String(value.day ?? ''), isToday: value.isToday === true, initial };
  } catch {
    return null;
  }
}

export function entryChannel(bridge: NativeBridge) {
  let lastToken = 0;
  return {
    /** Resolves when `main` saved the entry; rejects with its error text. Waits without a limit. */
    async save(input: FormResult): Promise<void> {
      const token = ++lastToken;
      let answered!: (answer: SaveAnswer) => void;
      const answer = new Promise<SaveAnswer>((resolve) => (answered = resolve));
      const unlisten = quietUnlisten(
        await bridge.listen(entrySaved, (payload) => {
          const reply = payload as SaveAnswer | null;
          if (reply && reply.token === token) answered(reply);
        }),
      );
      try {
        await bridge.emitTo('main', entrySave, { token, input });
      } catch (error) {
        unlisten();
        throw error;
      }
      const { error } = await answer;
      unlisten();
      if (error) throw new Error(error);
    },
    close(): Promise<void> {
      return bridge.emitTo('main', entryClose, null).catch(() => {});
    },
  };
}
