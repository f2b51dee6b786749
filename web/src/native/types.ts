// Records that travel between the web interface and the native side.

/** One row of the local entries table; keys are the column names. */
export interface Entry {
  id: string;
  server_id?: string | null;
  user_id?: string;
  project_id: string;
  activity_id?: string | null;
  task_id?: string | null;
  ticket_id?: string | null;
  spent_on: string;
  seconds?: number;
  notes?: string;
  billable?: number;
  started_at?: number | null;
  ended_at?: number | null;
  parallel?: number;
  locked?: number;
  dirty?: number;
  conflict?: string | null;
  updated_at?: number;
  deleted?: number;
  rev?: number;
}

/** What an entry, a timer, a rule or a preset is booked against; only `project_id` starts a timer. */
export interface Target {
  project_id: string | null;
  activity_id: string | null;
  task_id: string | null;
  ticket_id: string | null;
}

export const emptyTarget: Target = { project_id: null, activity_id: null, task_id: null, ticket_id: null };

export type CacheKind = 'project' | 'inactive_project' | 'activity' | 'project_activity' | 'task' | 'ticket';

export interface CacheRow {
  id: string;
  label: string;
  sub: string;
}

export interface TrackerRule {
  id: string;
  term: string;
  match_mode: 'phrase' | 'words';
  project_id: string;
  activity_id: string | null;
  task_id: string | null;
  ticket_id: string | null;
  description: string;
  when_running: number;
  auto_start: number;
  enabled: number;
  position: number;
}

export interface LearnedPick {
  app_key: string;
  project_id: string;
  activity_id: string | null;
  task_id: string | null;
  ticket_id: string | null;
  updated_at: number;
}

export interface Session {
  access_token: string;
  expires_at: number;
  scope: string;
}

export interface UserInfo {
  name: string | null;
  email: string | null;
}

export interface BubbleAction {
  id: string;
  label: string;
  primary: boolean;
  target: string | null;
}

export interface Bubble {
  id: string;
  kind: string;
  title: string;
  body: string;
  actions: BubbleAction[];
  fadeMs: number | null;
}

/** A bubble as the web interface posts it: the shell gives it its id. */
export interface BubbleRequest {
  kind: string;
  title: string;
  body: string;
  actions: { id: string; label: string; primary?: boolean; target?: string | null }[];
  fadeMs?: number | null;
}

export interface ClosedBubble {
  id: string;
  kind: string;
  action: string | null;
}

export interface Goto {
  tab: string;
  term: string | null;
  newRule: boolean;
}

export interface Block {
  appKey: string;
  app: string;
  title: string;
  url: string;
  startedAt: number;
}

export interface Permission {
  titles: boolean;
}

export interface Support {
  foreground: boolean;
  titles: boolean;
  input: boolean;
}

export interface BrowserRow {
  id: string;
  name: string;
  family: string;
  installed: boolean;
  connected: boolean;
  installUrl: string;
  storeless: boolean;
  appKey: string;
  bundled: boolean;
}

/** A row of activity, screenshots or the app list, passed through as the store writes it. */
export type StoreRow = Record<string, unknown>;

export interface IgnoredSuggestion {
  key: string;
  label: string;
}

export interface SnoozedSuggestion {
  key: string;
  until: number;
  times: number;
}

export interface Preset {
  id: string;
  project_id: string;
  activity_id: string | null;
  notes: string;
  seconds: number;
}
