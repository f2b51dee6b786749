import { describe, expect, it } from 'vitest';
import type { Entry } from '../native/types';
import { dayBounds } from '../util/calendar';
import { activityRows, clipToRange, groupActivity, isLogged, siteOf, totalSeconds, trackTerm } from './grouping';
import { row } from './testing/fixtures';

const [day, next] = dayBounds('2026-03-10');
const at = (h: number, m: number, s = 0) => day + h * 3600 + m * 60 + s;

describe('siteOf', () => {
  it.each([
    ['https://WWW.Example.COM/path', 'example.com'],
    ['https://www.www.example.com', 'www.example.com'],
    ['http://sub.example.com:8080/x', 'sub.example.com'],
    ['not a url', ''],
    ['', ''],
    ['about:blank', ''],
  ])('%s → %j', (address, site) => expect(siteOf(address)).toBe(site));
});

describe('clipToRange', () => {
  it('splits a row across midnight with proportional counts, halves up', () => {
    const r = row(next - 600, 1200, { keys: 5, clicks: 3 });
    const [before] = clipToRange([r], day, next);
    const [after] = clipToRange([r], next, next + 86_400);
    expect([before.seconds, before.keys, before.clicks]).toEqual([600, 3, 2]);
    expect([after.seconds, after.keys, after.clicks, after.start]).toEqual([600, 3, 2, next]);
  });

  it('drops rows outside the range, sorts by start then id, and labels by title, site, name', () => {
    const late = row(at(9, 0), 60, { title: '', url: 'https://www.site.org/x' });
    const early = row(at(8, 0), 60, { title: '', url: '' });
    const pieces = clipToRange([late, row(day - 100, 100), early], day, next);
    expect(pieces.map((p) => p.label)).toEqual(['Editor', 'site.org']);
  });

  it('reads store rows strictly: rows without numbers are dropped, missing texts are empty', () => {
    const rows = activityRows([
      { id: 1, started_at: 10, ended_at: 20, title: 7 },
      { id: 'x', started_at: 10, ended_at: 20 },
      null as never,
    ]);
    expect(rows).toEqual([
      { id: 1, app_key: '', app: '', title: '', url: '', keys: 0, clicks: 0, started_at: 10, ended_at: 20 },
    ]);
  });
});

describe('natural gaps', () => {
  it.each([
    [29, 1],
    [30, 2],
  ])('a piece %i s after the group’s end makes %i groups', (gap, count) => {
    const rows = [row(at(9, 0), 300), row(at(9, 5, gap), 270)];
    expect(groupActivity(rows, 'dynamic', day, next)).toHaveLength(count);
  });

  it('sums joined pieces and keeps one span from first start to last end', () => {
    const a = row(at(9, 0), 300, { keys: 4 });
    const b = row(at(9, 5, 20), 100, { keys: 6, url: 'https://a.org' });
    const [g] = groupActivity([a, b], 'dynamic', day, next);
    expect(g).toMatchObject({ key: `d:${a.id}`, seconds: 400, keys: 10, url: 'https://a.org', rowIds: [a.id, b.id] });
    expect(g.spans).toEqual([{ from: at(9, 0), to: at(9, 7), seconds: 400 }]);
  });

  it('drops groups below 10 s, and a dropped group still ends the one before', () => {
    const groups = groupActivity(
      [row(at(9, 0), 60), row(at(9, 1), 9, { title: 'other' }), row(at(9, 1, 9), 10), row(at(9, 2), 10, { title: 'b' })],
      'dynamic',
      day,
      next,
    );
    expect(groups.map((g) => [g.label, g.seconds])).toEqual([
      ['main.cpp', 60],
      ['main.cpp', 10],
      ['b', 10],
    ]);
  });
});

describe('15-minute blocks', () => {
  it('gives one group per quarter to the application with the most seconds', () => {
    const web = { app_key: 'web', app: 'Browser', title: '', url: 'https://news.org/' };
    const groups = groupActivity(
      [row(at(9, 0), 300, { ...web, keys: 10 }), row(at(9, 5), 600, { keys: 20 })],
      'fixed15',
      day,
      next,
    );
    expect(groups).toHaveLength(1);
    expect(groups[0]).toMatchObject({ key: `f:${at(9, 0)}`, app: 'Editor', label: 'main.cpp', url: '', seconds: 900, keys: 30 });
  });

  it('splits a piece at bucket boundaries, counts scaled and rounded per bucket', () => {
    const r = row(at(9, 10), 900, { keys: 3 });
    const groups = groupActivity([r], 'fixed15', day, next);
    expect(groups.map((g) => [g.started_at, g.seconds, g.keys, g.spans[0].seconds])).toEqual([
      [at(9, 0), 300, 1, 300],
      [at(9, 15), 600, 2, 600],
    ]);
  });

  it('keeps a bucket of one second, clips the last bucket at the range end, and breaks ties by first entry', () => {
    const groups = groupActivity(
      [row(at(23, 50), 5, { app_key: 'a', app: 'A' }), row(at(23, 55), 5, { app_key: 'b', app: 'B' }), row(next - 1, 600)],
      'fixed15',
      day,
      next,
    );
    expect(groups.map((g) => [g.app, g.seconds, g.ended_at])).toEqual([['A', 11, next]]);
  });

  it('labels an application by its piece with the largest single overlap', () => {
    const rows = [row(at(9, 0), 100, { title: 'a' }), row(at(9, 2), 200, { title: 'b' }), row(at(9, 6), 200, { title: 'c' })];
    expect(groupActivity(rows, 'fixed15', day, next)[0].label).toBe('b');
  });

  it('aligns buckets on the range start', () => {
    const from = at(9, 7);
    expect(groupActivity([row(at(9, 25), 60)], 'fixed15', from, next)[0].key).toBe(`f:${from + 900}`);
  });
});

describe('same item', () => {
  it('merges every visit of one title into one group with a span per visit, biggest first', () => {
    const rows = [
      row(at(9, 0), 100),
      row(at(9, 10), 500, { title: 'mail' }),
      row(at(10, 0), 200),
      row(at(11, 0), 300),
    ];
    const groups = groupActivity(rows, 'item', day, next);
    expect(groups.map((g) => [g.key, g.seconds, g.spans.length])).toEqual([
      [`i:d:${rows[0].id}`, 600, 3],
      [`i:d:${rows[1].id}`, 500, 1],
    ]);
    expect(totalSeconds(groups)).toBe(1100);
  });

  it('treats an unknown mode as natural gaps', () => {
    const rows = [row(at(9, 0), 100), row(at(10, 0), 100)];
    expect(groupActivity(rows, 'weekly', day, next).map((g) => g.key[0])).toEqual(['d', 'd']);
  });
});

describe('isLogged', () => {
  const entry = (started_at: number | null, ended_at: number | null): Entry =>
    ({ id: 'e', project_id: 'P', spent_on: '2026-03-10', started_at, ended_at }) as Entry;
  const group = { spans: [{ from: at(9, 0), to: at(9, 10), seconds: 600 }, { from: at(11, 0), to: at(11, 5), seconds: 300 }] };

  it.each([
    ['one entry covering both spans, bounds inclusive', [entry(at(9, 0), at(11, 5))], true],
    ['one running entry', [entry(at(8, 0), null)], true],
    ['each span in its own entry', [entry(at(9, 0), at(9, 10)), entry(at(11, 0), at(12, 0))], true],
    ['a span ending one second after the entry', [entry(at(9, 0), at(11, 5) - 1)], false],
    ['a manual entry', [entry(null, null)], false],
    ['no entries', [], false],
  ])('%s → %s', (_, entries, expected) => expect(isLogged(group, entries)).toBe(expected));
});

it('trackTerm is the site, else the trimmed application name', () => {
  expect(trackTerm({ url: 'https://www.Docs.org/x', app: 'Browser' })).toBe('docs.org');
  expect(trackTerm({ url: 'nonsense', app: '  Editor ' })).toBe('Editor');
});
