import { describe, expect, it, vi } from 'vitest';
import { ProjectActivities, type ActivitySources } from './activities';

function setup(cached: Record<string, { id: string; name: string }[]> = {}, status = 200) {
  let now = 1_000_000;
  const calls: { url: string; auth: string }[] = [];
  const fetch = vi.fn(async (url: string | URL | Request, init?: RequestInit) => {
    calls.push({ url: String(url), auth: (init?.headers as Record<string, string>).authorization });
    return new Response(
      JSON.stringify({
        global: [
          { id: 'g2', name: 'Review' },
          { id: 'g1', name: 'design', hidden: true },
          { id: 'g3', name: 'analysis', hidden: false },
        ],
        custom: [
          { id: 'c1', name: 'Meetings' },
          { id: 'c2', name: 'Old', archived: true },
        ],
      }),
      { status },
    );
  });
  const sources: ActivitySources = {
    cached: async (id) => cached[id] ?? [],
    fetch: fetch as unknown as typeof globalThis.fetch,
    accessToken: async () => 'tok',
    origin: 'https://svc.test',
    nowMs: () => now,
  };
  return { acts: new ProjectActivities(sources), calls, advance: (ms: number) => (now += ms) };
}

describe('projectActivities', () => {
  it('answers from the picker cache without asking the service', async () => {
    const { acts, calls } = setup({ p1: [{ id: 'a', name: 'Cached' }] });
    expect(await acts.projectActivities('p1')).toEqual([{ id: 'a', name: 'Cached' }]);
    expect(calls).toEqual([]);
  });

  it('fetches visible global then unarchived custom items, sorted by name, reused for a minute', async () => {
    const { acts, calls, advance } = setup();
    const first = await acts.projectActivities('p9');
    expect(first.map((o) => o.name)).toEqual(['analysis', 'Meetings', 'Review']);
    expect(calls).toEqual([{ url: 'https://svc.test/api/v1/time/projects/p9/activities', auth: 'Bearer tok' }]);
    advance(59_999);
    await acts.projectActivities('p9');
    expect(calls).toHaveLength(1);
    await acts.projectActivities('p8'); // another project has its own entry
    expect(calls).toHaveLength(2);
    advance(1);
    await acts.projectActivities('p9');
    expect(calls).toHaveLength(3);
  });

  it('fails with the status text outside 2xx', async () => {
    const { acts } = setup({}, 503);
    await expect(acts.projectActivities('p1')).rejects.toThrow('HTTP 503');
  });
});

describe('fetchProjectActivities', () => {
  it('keeps a project id from changing the request path', async () => {
    const { acts, calls } = setup();
    await acts.fetchProjectActivities('../../admin?x=1');
    expect(calls[0].url).toBe('https://svc.test/api/v1/time/projects/..%2F..%2Fadmin%3Fx%3D1/activities');
  });
});
