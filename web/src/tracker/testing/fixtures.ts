// Small records for the tracker tests.
import type { TrackerRule } from '../../native/types';
import type { ActivityRow } from '../grouping';

export const rule = (over: Partial<TrackerRule>): TrackerRule => ({
  id: 'r',
  term: 'x',
  match_mode: 'phrase',
  project_id: 'P',
  activity_id: null,
  task_id: null,
  ticket_id: null,
  description: '',
  when_running: 0,
  auto_start: 0,
  enabled: 1,
  position: 0,
  ...over,
});

let nextId = 1;

/** A row of the given application and title from `start` for `seconds`. */
export const row = (start: number, seconds: number, over: Partial<ActivityRow> = {}): ActivityRow => ({
  id: nextId++,
  app_key: 'editor',
  app: 'Editor',
  title: 'main.cpp',
  url: '',
  keys: 0,
  clicks: 0,
  started_at: start,
  ended_at: start + seconds,
  ...over,
});
