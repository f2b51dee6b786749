import { describe, expect, it } from 'vitest';
import { graceSecondsOf, idleMinutesOf, minSecondsOf } from './snapshot';
import { harness } from './testing/harness';

describe('settings snapshot', () => {
  it.each([
    [null, 10, 0, 600],
    ['', 10, 0, 600],
    ['0', 10, 0, 0],
    ['abc', 10, 0, 0],
    ['-3', -3, -3, -3],
    [' 25 ', 25, 25, 25],
  ])('%j reads as idle %j, minimum %j, grace %j', (text, idle, min, grace) => {
    expect([idleMinutesOf(text), minSecondsOf(text), graceSecondsOf(text)]).toEqual([idle, min, grace]);
  });

  it('survives broken stored lists, junk rules and blocks with missing fields', async () => {
    const h = harness({
      settings: { suggest_ignored: '{not json', suggest_snoozed: '[1, {"key": 2}, {"key": "k", "until": "x"}]', tracker_grace_seconds: 'soon' },
      rules: [{ term: null as never }, { term: '(', match_mode: 'words' }, { term: 'c++' }],
    });
    await h.ready();
    expect(h.runtime.snapshot).toMatchObject({ ignored: [], snoozed: [], graceSeconds: 0 });
    h.store.bridge.deliver('activity-block', null);
    h.store.bridge.deliver('activity-block', { app: 7 });
    await h.front('g++ and c++ (docs)');
    expect(h.running().map((e) => e.project_id)).toEqual(['P']);
  });
});
