import { describe, expect, it } from 'vitest';
import { nativeCommands } from './commands';
import { FakeBridge } from './testing/fakeBridge';
import { cachedProjectActivities } from './picker';

function withSettings(values: Record<string, string | null>, failing = false) {
  const bridge = new FakeBridge().on('setting_get', ({ key }) => {
    if (failing) throw 'The local store is unavailable.';
    return values[String(key)] ?? null;
  });
  return nativeCommands(bridge);
}

describe('settings lists', () => {
  it.each([
    ['not JSON', '{oops', []],
    ['not a list', '{"key":"a"}', []],
    ['missing', null, []],
    ['a snoozed item without until', '[{"key":"k"}]', []],
    ['mixed items', '[{"key":"k","until":5,"times":1},{"key":"x","until":"soon"},3,null,{"key":"y","until":1e999}]', [
      { key: 'k', until: 5, times: 1 },
    ]],
  ])('readSnoozed of %s', async (_, text, expected) => {
    expect(await withSettings({ suggest_snoozed: text }).readSnoozed()).toEqual(expected);
  });

  it('keeps presets with a text id and project and a number of seconds', async () => {
    const text = JSON.stringify([
      { id: 'p1', project_id: 'P', activity_id: null, notes: '', seconds: 60 },
      { id: 'p2', project_id: 7, seconds: 60 },
      { id: 'p3', project_id: 'P', seconds: '60' },
    ]);
    expect((await withSettings({ entry_presets: text }).readPresets()).map((p) => p.id)).toEqual(['p1']);
    expect(await withSettings({}, true).readIgnored()).toEqual([]);
  });
});

describe('switches', () => {
  it.each([
    [{ account_parallel_timers: '1', multiple_timers: '1' }, true],
    [{ account_parallel_timers: '1', multiple_timers: '0' }, false],
    [{ account_parallel_timers: 'true', multiple_timers: '1' }, false],
    [{}, false],
  ])('parallelAllowed with %j is %s', async (values, expected) => {
    expect(await withSettings(values).parallelAllowed()).toBe(expected);
  });

  it('reads no overlap id for an empty text or a failure', async () => {
    expect(await withSettings({ autotracker_overlap_id: '' }).readOverlapId()).toBeNull();
    expect(await withSettings({}, true).readOverlapId()).toBeNull();
    expect(await withSettings({ autotracker_overlap_id: 'E1' }).readOverlapId()).toBe('E1');
  });
});

describe('store wrappers', () => {
  it('passes rejections through and uses the fallbacks where given', async () => {
    const bridge = new FakeBridge()
      .on('entries_outbox', () => {
        throw 'The local store is unavailable.';
      })
      .on('bridge_open_tabs', () => {
        throw 'nope';
      });
    const commands = nativeCommands(bridge);
    await expect(commands.entriesOutbox()).rejects.toBe('The local store is unavailable.');
    expect(bridge.callsOf('entries_outbox')).toEqual([{ limit: 50 }]);
    expect(await commands.bridgeOpenTabs()).toEqual([]);
    expect(await commands.activityOpenApps()).toBeNull();
  });

  it('lists active then inactive projects and a project’s cached activities', async () => {
    const rows: Record<string, unknown[]> = {
      project: [{ id: 'a', label: 'A', sub: '' }],
      inactive_project: [{ id: 'b', label: 'B', sub: '' }],
      project_activity: [
        { id: 'P1:x', label: 'Design', sub: 'P1' },
        { id: 'P10:y', label: 'Other', sub: 'P10' },
        { id: 'P1:z', label: 'Review', sub: 'P1' },
        { id: 'Q:w', label: 'Stray', sub: 'P1' },
      ],
    };
    const commands = nativeCommands(new FakeBridge().on('cache_get', ({ kind }) => rows[String(kind)]));
    expect((await commands.allProjects()).map((p) => p.id)).toEqual(['a', 'b']);
    expect(await cachedProjectActivities(commands.cacheGet, 'P1')).toEqual([
      { id: 'x', name: 'Design' },
      { id: 'z', name: 'Review' },
    ]);
  });
});
