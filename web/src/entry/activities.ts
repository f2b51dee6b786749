// The activities of one project: the picker cache first, else the service, reused for a minute.
import type { ActivityOption } from '../native/picker';

export const activityCacheMs = 60_000;

export interface ActivitySources {
  /** The cached "project_activity" options of a project (a failed read counts as none). */
  cached(projectId: string): Promise<ActivityOption[]>;
  fetch: typeof fetch;
  accessToken(): Promise<string>;
  origin: string;
  nowMs(): number;
}

interface ServiceItem {
  id?: unknown;
  name?: unknown;
  hidden?: unknown;
  archived?: unknown;
}

function options(items: unknown, skipWhen: 'hidden' | 'archived'): ActivityOption[] {
  if (!Array.isArray(items)) return [];
  return items
    .filter((i): i is ServiceItem => typeof i === 'object' && i !== null && (i as ServiceItem)[skipWhen] !== true)
    .map((i) => ({ id: String(i.id), name: String(i.name ?? '') }));
}

/** One window's activity lookups, with its own per-project memory of service answers. */
export class ProjectActivities {
  private fetched = new Map<string, { at: number; list: ActivityOption[] }>();

  constructor(private readonly sources: ActivitySources) {}

  async projectActivities(projectId: string): Promise<ActivityOption[]> {
    const cached = await this.sources.cached(projectId).catch(() => []);
    if (cached.length > 0) return cached;
    return this.fetchProjectActivities(projectId);
  }

  async fetchProjectActivities(projectId: string): Promise<ActivityOption[]> {
    const { fetch, origin, nowMs } = this.sources;
    const kept = this.fetched.get(projectId);
    if (kept && nowMs() - kept.at < activityCacheMs) return kept.list;
    const token = await this.sources.accessToken();
    const answer = await fetch(`${origin}/api/v1/time/projects/${encodeURIComponent(projectId)}/activities`, {
      headers: { authorization: `Bearer ${token}` },
    });
    if (answer.status < 200 || answer.status > 299) throw new Error(`HTTP ${answer.status}`);
    const body = (await answer.json()) as { global?: unknown; custom?: unknown } | null;
    const list = [...options(body?.global, 'hidden'), ...options(body?.custom, 'archived')].sort((a, b) =>
      a.name.localeCompare(b.name),
    );
    this.fetched.set(projectId, { at: nowMs(), list });
    return list;
  }
}
