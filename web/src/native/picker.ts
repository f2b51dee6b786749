// The picker cache's per-project activity rows.
import type { CacheRow } from './types';

export interface ActivityOption {
  id: string;
  name: string;
}

/** Row id of a project's activity in the kind "project_activity". */
export function projectActivityId(projectId: string, activityId: string): string {
  return `${projectId}:${activityId}`;
}

/** The activities of one project among the "project_activity" rows, in the cache's order. */
export function projectActivitiesOf(rows: CacheRow[], projectId: string): ActivityOption[] {
  const prefix = `${projectId}:`;
  return rows
    .filter((row) => row.sub === projectId && row.id.startsWith(prefix))
    .map((row) => ({ id: row.id.slice(prefix.length), name: row.label }));
}

/** Reads the cached activities of a project. */
export async function cachedProjectActivities(
  cacheGet: (kind: 'project_activity') => Promise<CacheRow[]>,
  projectId: string,
): Promise<ActivityOption[]> {
  return projectActivitiesOf(await cacheGet('project_activity'), projectId);
}
