import { createHash } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import type { CacheRow, StoreRow } from '../native/types';
import { rule } from '../tracker/testing/fixtures';
import { dayBounds, weekDays } from '../util/calendar';
import { copyScript, copyScriptHash } from './copyScript';
import {
  buildWeekReport,
  entryLink,
  escapeHtml,
  lineNotes,
  renderWeekReport,
  reportPolicy,
  shortDate,
  writeWeekReport,
  type ReportLine,
} from './weekReport';

const days = weekDays('2026-03-11'); // Monday 9 March to Sunday 15 March
let nextId = 1;
const at = (day: string, hour: number) => dayBounds(day)[0] + hour * 3600;
const block = (day: string, hour: number, seconds: number, over: Partial<Record<string, unknown>> = {}): StoreRow => ({
  id: nextId++,
  app_key: 'org.editor',
  app: 'Editor',
  title: 'main.cpp',
  url: '',
  keys: 0,
  clicks: 0,
  started_at: at(day, hour),
  ended_at: at(day, hour) + seconds,
  ...over,
});
const week = (byDay: Record<string, StoreRow[]>) => days.map((d) => byDay[d] ?? []);
const projects: CacheRow[] = [{ id: 'P1', label: 'Website', sub: 'Acme' }];

describe('buildWeekReport', () => {
  it('gives one line per ruled project and per unmatched application, matched lines first', () => {
    const rules = [
      rule({ id: 'a', term: 'figma', project_id: 'P1', activity_id: 'A1' }),
      rule({ id: 'b', term: 'editor', project_id: 'P1', position: 1 }),
      rule({ id: 'c', term: 'terminal', project_id: 'P9', description: 'Ops work' }),
      rule({ id: 'd', term: 'chat', project_id: 'P8', enabled: 0 }),
    ];
    const report = buildWeekReport(
      week({
        [days[0]]: [
          block(days[0], 9, 1800, { app_key: 'com.figma', app: 'Figma', title: 'Design' }),
          block(days[0], 10, 3600),
          block(days[0], 12, 600, { app_key: 'org.chat', app: 'Chat', title: 'General' }),
          block(days[0], 13, 7200, { app_key: 'org.browser', app: 'Browser', title: 'News' }),
        ],
        [days[2]]: [
          block(days[2], 9, 900, { app_key: 'org.term', app: 'Terminal', title: 'ssh' }),
          block(days[2], 11, 300, { app_key: 'com.apple.loginwindow', app: 'loginwindow', title: '' }),
        ],
      }),
      days,
      rules,
      projects,
    );
    expect(report.lines.map((l) => [l.key, l.title, l.client, l.matched, l.seconds])).toEqual([
      ['p:P1', 'Website', 'Acme', true, 5400],
      ['p:P9', 'Ops work', '', true, 900],
      ['app:org.browser', 'Browser', '', false, 7200],
      ['app:org.chat', 'Chat', '', false, 600],
    ]);
    expect(report.lines[0].days).toEqual({ [days[0]]: 5400 });
    expect(report.dayTotals).toEqual(Object.fromEntries(days.map((d, i) => [d, [13200, 0, 900, 0, 0, 0, 0][i]])));
    expect([report.seconds, report.unmatchedSeconds]).toEqual([14100, 7800]);
  });

  it('titles a project missing from the cache by its first rule’s description, else its term', () => {
    const rows = week({ [days[1]]: [block(days[1], 9, 60, { title: 'notes.md' })] });
    const titled = (description: string) =>
      buildWeekReport(rows, days, [rule({ term: 'editor', project_id: 'P7', description })], []).lines[0].title;
    expect([titled('Writing'), titled('')]).toEqual(['Writing', 'editor']);
  });

  it('keeps the 20 longest windows of a line and counts them all', () => {
    const rows = Array.from({ length: 25 }, (_, i) => block(days[3], 8 + i * 0.5, 60 + i, { title: `Doc ${i}` }));
    const [line] = buildWeekReport(week({ [days[3]]: rows }), days, [], []).lines;
    expect(line.detailCount).toBe(25);
    expect(line.detail.map((d) => d.label)).toEqual(Array.from({ length: 20 }, (_, i) => `Doc ${24 - i}`));
    expect(lineNotes(line)).toBe('Doc 24, Doc 23, Doc 22, Doc 21, Doc 20, Doc 19');
  });

  it('gives an empty week without lines', () => {
    const report = buildWeekReport(week({}), days, [], []);
    expect([report.lines, report.seconds, report.unmatchedSeconds]).toEqual([[], 0, 0]);
  });
});

const line = (over: Partial<ReportLine> = {}): ReportLine => ({
  key: 'p:P1',
  title: 'Website',
  client: '',
  matched: true,
  projectId: 'P1',
  activityId: 'A1',
  days: { [days[0]]: 5400 },
  seconds: 5400,
  detail: [{ label: 'a & b', seconds: 5400 }],
  detailCount: 1,
  ...over,
});

describe('entryLink', () => {
  it('carries the day, whole seconds, the encoded notes and a matched line’s target', () => {
    expect(entryLink('2026-03-09', 5399.6, line())).toBe(
      'tovarin-time://entry?day=2026-03-09&seconds=5400&notes=a%20%26%20b&project=P1&activity=A1',
    );
    expect(entryLink('2026-03-09', 60, line({ matched: false }))).toBe(
      'tovarin-time://entry?day=2026-03-09&seconds=60&notes=a%20%26%20b',
    );
  });

  it('leaves out what the link would refuse and cuts long notes to what it keeps', () => {
    const odd = line({ projectId: 'P1&activity=evil', activityId: 'x'.repeat(65) });
    expect(entryLink('2026-03-09', 60, odd)).toBe('tovarin-time://entry?day=2026-03-09&seconds=60&notes=a%20%26%20b');
    expect(entryLink('2026-3-9', 60, line())).toBeNull();
    expect(entryLink('2026-03-09', 86_401, line())).toBeNull();
    const long = line({ detail: Array.from({ length: 6 }, (_, i) => ({ label: `${i}`.repeat(120), seconds: 1 })) });
    const notes = new URL(entryLink('2026-03-09', 60, long)!).searchParams.get('notes')!;
    expect(notes.length).toBe(500);
    expect(notes.startsWith('0'.repeat(120) + ', ')).toBe(true);
  });
});

describe('renderWeekReport', () => {
  const hostile = [
    '</script><script>alert(1)</script>',
    '" onmouseover="alert(1)',
    "' onfocus='alert(1)",
    '<img src=x onerror=alert(1)>',
    'bad \uD800 half \uFFFD',
    'x'.repeat(1_000_000),
  ];
  const render = () => {
    const rows = hostile.map((title, i) =>
      block(days[i % 7], 8 + i, 600, { app_key: `k${i}`, app: title, title, url: 'javascript:alert(1)' }),
    );
    rows.push(block(days[0], 20, 600, { app_key: 'site', app: 'Browser', title: 'Docs', url: 'javascript:alert(2)' }));
    const report = buildWeekReport(
      days.map((d) => rows.filter((r) => (r.started_at as number) >= dayBounds(d)[0] && (r.started_at as number) < dayBounds(d)[1])),
      days,
      [rule({ term: 'docs', project_id: 'P1' })],
      [{ id: 'P1', label: '<b>Site</b>', sub: '"Acme" & Co' }],
    );
    return renderWeekReport(report, ':root { --x: 1; }', { theme: 'dark', generatedAt: '<now>' });
  };

  it('escapes every foreign text so the page holds only its own elements, links and script', () => {
    const html = render();
    const page = new DOMParser().parseFromString(html, 'text/html');
    expect([...page.querySelectorAll('script')].map((s) => s.textContent)).toEqual([copyScript]);
    expect(page.querySelectorAll('img, b > b').length).toBe(0);
    for (const element of page.querySelectorAll('*'))
      for (const attribute of element.getAttributeNames()) expect(attribute.startsWith('on')).toBe(false);
    const links = [...page.querySelectorAll('a')].map((a) => a.getAttribute('href')!);
    expect(links.length).toBe(7);
    for (const href of links) expect(href).toMatch(/^tovarin-time:\/\/entry\?day=\d{4}-\d\d-\d\d&seconds=\d+&notes=/);
    const titles = [...page.querySelectorAll('.title')].map((t) => t.firstChild!.textContent!.trimEnd());
    expect(titles).toContain(hostile[0]);
    expect(titles).toContain('" onmouseover="alert(1)');
    expect(titles).toContain('bad \uFFFD half \uFFFD');
    expect(page.querySelector('.client')!.textContent).toBe('"Acme" & Co');
    expect(page.querySelector('.sub')!.textContent).toContain('generated <now>');
    expect(page.documentElement.getAttribute('data-theme')).toBe('dark');
    expect(html).not.toContain('javascript:');
  });

  it('admits only its own Copy script by hash and loads nothing', () => {
    const hash = createHash('sha256').update(copyScript, 'utf8').digest('base64');
    expect(copyScriptHash).toBe(`sha256-${hash}`);
    const page = new DOMParser().parseFromString(render(), 'text/html');
    const policy = page.querySelector('meta[http-equiv="Content-Security-Policy"]')!.getAttribute('content');
    expect(policy).toBe(reportPolicy);
    expect(policy).toContain("default-src 'none'");
    expect(policy).toContain(`script-src 'sha256-${hash}'`);
  });

  it('reads as the week, its lines, its totals and the unmatched note', () => {
    const report = buildWeekReport(
      week({ [days[0]]: [block(days[0], 9, 5400)], [days[4]]: [block(days[4], 9, 1800, { app_key: 'b', app: 'Browser', title: 'x' })] }),
      days,
      [rule({ term: 'editor', project_id: 'P1' })],
      projects,
    );
    const page = new DOMParser().parseFromString(renderWeekReport(report, '', { theme: null, generatedAt: '' }), 'text/html');
    expect(page.title).toBe('Week of 9 Mar — Activity');
    expect(page.querySelector('.sub')!.textContent).toBe('9 Mar – 15 Mar 2026 · 2.00 hours recorded');
    expect(page.documentElement.hasAttribute('data-theme')).toBe(false);
    const first = page.querySelector('tbody tr')!;
    expect(first.querySelector('a')!.textContent).toBe('1.50');
    expect(first.querySelector('a')!.getAttribute('title')).toBe('Add a time entry for this day');
    expect(first.querySelector('.copy')!.getAttribute('data-notes')).toBe('main.cpp');
    expect(page.querySelector('summary')!.textContent).toBe('1 window');
    expect(page.querySelector('tr.unmatched .tag')!.textContent).toBe('no rule');
    expect(page.querySelector('tfoot')!.textContent).toContain('2.00');
    expect(page.querySelector('.note')!.textContent).toContain('0.50h of this week matched no autotracker rule');
  });

  it('shows the empty week’s row and no note', () => {
    const page = new DOMParser().parseFromString(
      renderWeekReport(buildWeekReport(week({}), days, [], []), '', { theme: 'light', generatedAt: '' }),
      'text/html',
    );
    expect(page.querySelector('td.empty')!.textContent).toContain('Nothing was recorded this week.');
    expect(page.querySelector('.note')).toBeNull();
  });

  it('escapes the five characters of element text and attributes', () => {
    expect(escapeHtml(`<a href="x">&'`)).toBe('&lt;a href=&quot;x&quot;&gt;&amp;&#39;');
    expect(shortDate('2026-01-05')).toBe('5 Jan');
  });
});

describe('writeWeekReport', () => {
  it('reads the seven days and writes the page; a failed read writes nothing', async () => {
    const written: string[] = [];
    const asked: number[] = [];
    const sources = {
      activityForRange: async (from: number) => (asked.push(from), [block(days[0], 9, 60)].filter((r) => r.started_at === at(days[0], 9) && from === dayBounds(days[0])[0])),
      trackerRules: async () => Promise.reject(new Error('no store')),
      allProjects: async () => [],
      writeWeekSummary: async (html: string) => void written.push(html),
    };
    await writeWeekReport(sources, days[3], '', null);
    expect(asked).toEqual(days.map((d) => dayBounds(d)[0]));
    expect(written.length).toBe(1);
    expect(written[0]).toContain('<tbody><tr class="unmatched">');
    await expect(
      writeWeekReport({ ...sources, activityForRange: async () => Promise.reject(new Error('locked')) }, days[3], '', null),
    ).rejects.toThrow('locked');
    expect(written.length).toBe(1);
  });
});
