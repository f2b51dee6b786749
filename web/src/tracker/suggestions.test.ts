import { describe, expect, it } from 'vitest';
import { dayBounds } from '../util/calendar';
import { suggestKeyOf, suggestKind, suggestionBubble } from './bubbles';
import { groupActivity, type ActivityRow } from './grouping';
import { firstPathSegment, snooze, snoozeSeconds, snoozedKeys, suggestRules, titleSegment } from './suggestions';
import { row, rule } from './testing/fixtures';

const [day, next] = dayBounds('2026-03-10');
const nine = day + 9 * 3600;

/** Three stretches of `minutes`, `gapMinutes` apart, of the same activity. */
const visits = (minutes: number, gapMinutes: number, over: Partial<ActivityRow>, from = nine) =>
  [0, 1, 2].map((i) => row(from + i * (minutes + gapMinutes) * 60, minutes * 60, over));
const groupsOf = (rows: ActivityRow[]) =>
  groupActivity(rows, 'dynamic', day, next).sort((a, b) => a.started_at - b.started_at);
const keys = (rows: ActivityRow[], exclude: string[] = [], rules = [] as ReturnType<typeof rule>[]) =>
  suggestRules(groupsOf(rows), rules, exclude).map((s) => s.key);

const term = { app_key: 'term', app: 'Terminal', title: 'Terminal' };
const web = (path: string, title = '') => ({ app_key: 'web', app: 'Browser', title, url: `https://www.docs.org/${path}` });

describe('suggestRules', () => {
  it('counts visits 300 s or more apart', () => {
    const [s] = suggestRules(groupsOf(visits(4, 5, term)), [], []);
    expect(s).toEqual({ key: 'app:term', kind: 'app', label: 'Terminal', term: 'Terminal', visits: 3, seconds: 720 });
    expect(keys(visits(4, 4, term))).toEqual([]);
  });

  it('offers a site, or two qualifying paths of it instead', () => {
    expect(keys(visits(5, 10, web('')))).toEqual(['site:docs.org']);
    const both = [...visits(5, 10, web('Guide/x')), ...visits(5, 10, web('api'), nine + 3 * 3600)];
    expect(keys(both)).toEqual(['site:docs.org/api', 'site:docs.org/guide']);
  });

  it('offers title sub-keys with their segment as term', () => {
    const rows = [
      ...visits(5, 10, { ...term, title: 'build — zsh' }),
      ...visits(5, 10, { ...term, title: 'logs - zsh' }, nine + 3 * 3600),
    ];
    expect(suggestRules(groupsOf(rows), [], []).map((s) => [s.key, s.label, s.term])).toEqual([
      ['app:term#build', 'build (Terminal)', 'build'],
      ['app:term#logs', 'logs (Terminal)', 'logs'],
    ]);
  });

  it('never suggests what a rule, even a disabled one, matches, nor the login window, nor a page-less browser window', () => {
    expect(keys(visits(5, 10, term), [], [rule({ term: 'terminal', enabled: 0 })])).toEqual([]);
    expect(keys(visits(5, 10, { app_key: 'com.apple.loginwindow', app: 'loginwindow', title: '' }))).toEqual([]);
    const browser = [...visits(1, 10, web('')), ...visits(5, 10, { app_key: 'web', app: 'Browser', title: 'New Tab' }, nine + 3600)];
    expect(keys(browser)).toEqual([]);
  });

  it('drops ignored and snoozed keys and, for a sub-key, its base', () => {
    const rows = [...visits(5, 10, web('guide')), ...visits(5, 10, web('api'), nine + 3 * 3600)];
    expect(keys(rows, ['site:docs.org'])).toEqual([]);
    expect(keys(rows, ['site:docs.org/api'])).toEqual(['site:docs.org/guide']);
    const titled = [...visits(5, 10, web('guide', 'Intro | Docs')), ...visits(5, 10, web('guide', 'Setup | Docs'), nine + 3 * 3600)];
    // No axis has two qualifying sub-keys once one title is snoozed: the snoozed key's own axis comes first.
    expect(keys(titled, ['site:docs.org#intro'])).toEqual(['site:docs.org#setup']);
    expect(keys(titled, [])).toEqual(['site:docs.org#intro', 'site:docs.org#setup']);
  });

  it('serves the rule dialog with one visit and no floor', () => {
    const groups = groupsOf([row(nine, 60, term)]);
    expect(suggestRules(groups, [], [], { minVisits: 1, minSeconds: 0 }).map((s) => s.term)).toEqual(['Terminal']);
  });
});

describe('titleSegment and firstPathSegment', () => {
  it.each([
    ['Inbox — Mail', 'Mail', 'Inbox'],
    ['Mail — Inbox', 'Mail', ''],
    ['  mail ', 'Mail', ''],
    ['a-b - c', 'x', 'a-b'],
    ['Report · Sheet | App', 'App', 'Report'],
    ['One–Two', 'x', 'One–Two'],
    ['', 'x', ''],
  ])('%j against %j → %j', (label, owner, segment) => expect(titleSegment(label, owner)).toBe(segment));

  it.each([
    ['https://a.org//Docs/x', 'docs'],
    ['https://a.org/', ''],
    ['junk', ''],
  ])('%s → %j', (url, piece) => expect(firstPathSegment(url)).toBe(piece));
});

describe('snooze', () => {
  it('doubles while the snooze runs, caps at 16 days, restarts after it ran out', () => {
    let list = snooze([], 'k', 1000);
    expect(list).toEqual([{ key: 'k', until: 1000 + 86_400, times: 1 }]);
    list = snooze(list, 'k', 4600);
    expect(list).toEqual([{ key: 'k', until: 4600 + 2 * 86_400, times: 2 }]);
    for (let i = 0; i < 4; i++) list = snooze(list, 'k', 5000);
    expect(list[0]).toEqual({ key: 'k', until: 5000 + 16 * 86_400, times: 6 });
    expect(snooze([{ key: 'k', until: 10, times: 3 }], 'k', 10)[0].times).toBe(1);
  });

  it('drops runs-out records of other keys and lists only live keys', () => {
    const list = [
      { key: 'a', until: 50, times: 1 },
      { key: 'b', until: 200, times: 1 },
    ];
    expect(snoozedKeys(list, 100)).toEqual(['b']);
    expect(snooze(list, 'c', 100).map((s) => s.key)).toEqual(['b', 'c']);
    expect([snoozeSeconds('x'), snoozeSeconds(-2), snoozeSeconds(2.9), snoozeSeconds(9)]).toEqual([86_400, 86_400, 345_600, 1_382_400]);
  });
});

it('suggestion bubbles carry their key in the kind and the term in the rule target', () => {
  const bubble = suggestionBubble({ key: 'site:docs.org', kind: 'site', label: 'docs.org', term: 'docs.org', visits: 3, seconds: 900 });
  expect(bubble.body).toBe('3 times today, 0.25 in all, and no tracking rule covers it.');
  expect(bubble.actions.at(-1)).toEqual({ id: 'addrule', label: 'Add rule', primary: true, target: 'rule:docs.org' });
  expect(suggestKeyOf(suggestKind('app:x#y'))).toBe('app:x#y');
  expect(suggestKeyOf('autostart')).toBeNull();
});
