// Matching one activity block against 200 rules and grouping 30 days of 5-second activity, each
// beside a baseline doing the least work over the same input. Run with bench/tracker/run.sh.
import { bench, describe } from 'vitest';
import { dayBounds, addDays } from '../../web/src/util/calendar';
import { groupActivity, type ActivityRow } from '../../web/src/tracker/grouping';
import { matchingRules } from '../../web/src/tracker/matching';
import { rule } from '../../web/src/tracker/testing/fixtures';

const rules = Array.from({ length: 200 }, (_, i) =>
  rule({
    id: `rule-${String(i).padStart(3, '0')}`,
    term: i % 2 ? `project ${i} notes` : `client-${i}.example.org`,
    match_mode: i % 3 ? 'phrase' : 'words',
    project_id: `P${i % 40}`,
    auto_start: 1,
    position: i,
  }),
);

const block = { app: 'Browser', title: 'Quarterly report — Project 199 notes — Docs', url: 'https://docs.example.org/d/abc' };

describe('match one block against 200 rules', () => {
  bench('matchingRules', () => {
    matchingRules(rules, block);
  });
  bench('baseline: 200 substring tests of a prepared haystack', () => {
    const haystack = `${block.app} ${block.title} ${block.url}`.toLowerCase();
    let n = 0;
    for (const r of rules) if (haystack.includes(r.term)) n++;
    return n;
  });
});

// 30 days, each 08:00 to 18:00 in 5-second rows cycling through a few windows and pages.
const first = '2026-03-01';
const windows = [
  { app_key: 'editor', app: 'Editor', title: 'main.cpp — tovarin', url: '' },
  { app_key: 'web', app: 'Browser', title: 'Docs', url: 'https://www.docs.org/guide' },
  { app_key: 'term', app: 'Terminal', title: '', url: '' },
];
const days = Array.from({ length: 30 }, (_, d) => addDays(first, d));
let id = 1;
const rowsByDay = days.map((day) => {
  const [start] = dayBounds(day);
  const rows: ActivityRow[] = [];
  for (let t = start + 8 * 3600; t < start + 18 * 3600; t += 5) {
    const w = windows[Math.floor((t - start) / 300) % windows.length];
    rows.push({ id: id++, ...w, keys: 7, clicks: 1, started_at: t, ended_at: t + 5 });
  }
  return { day, rows, bounds: dayBounds(day) };
});

describe('group 30 days of 5-second activity, day by day', () => {
  for (const mode of ['dynamic', 'fixed15', 'item']) {
    bench(`groupActivity ${mode}`, () => {
      for (const { rows, bounds } of rowsByDay) groupActivity(rows, mode, bounds[0], bounds[1]);
    });
  }
  bench('baseline: one pass summing the clipped seconds', () => {
    let sum = 0;
    for (const { rows, bounds } of rowsByDay)
      for (const r of rows) sum += Math.max(0, Math.min(r.ended_at, bounds[1]) - Math.max(r.started_at, bounds[0]));
    return sum;
  });
});
