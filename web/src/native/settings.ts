// Names of the settings that several views read and write.

export const SettingKeys = {
  enabled: 'activity_enabled',
  detail: 'activity_detail',
  group: 'activity_group',
  assign: 'activity_assign',
  input: 'activity_input',
  shots: 'activity_shots',
  shotMinutes: 'activity_shot_minutes',
  suggestIgnored: 'suggest_ignored',
  suggestSnoozed: 'suggest_snoozed',
  suggestNotify: 'suggest_notify',
  trackerEnabled: 'tracker_enabled',
  trackerStopNoMatch: 'tracker_stop_no_match',
  trackerMinSeconds: 'tracker_min_seconds',
  trackerParallel: 'tracker_parallel',
  trackerGraceSeconds: 'tracker_grace_seconds',
} as const;

/** Grace period of the autotracker when "tracker_grace_seconds" is missing or empty. */
export const defaultGraceSeconds = 600;

export const presetsKey = 'entry_presets';
export const accountParallelKey = 'account_parallel_timers';
export const multipleTimersKey = 'multiple_timers';
export const overlapIdKey = 'autotracker_overlap_id';
