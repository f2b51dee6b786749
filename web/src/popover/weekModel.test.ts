import { describe, expect, it } from 'vitest';
import type { Entry } from '../native/types';
import { entryRows, liveDayTotals, lookupsOf } from './weekModel';

const e = (id: string, day: string, seconds: number, extra: Partial<Entry> = {}): Entry => ({
  id,
  project_id: 'p1',
  spent_on: day,
  seconds,
  ...extra,
});

describe('week model', () => {
  it('counts a running timer with its time so far instead of its stored seconds', () => {
    const running = e('r', '2025-06-15', 0, { started_at: 1000, ended_at: null });
    const week = new Map([
      ['2025-06-14', [e('a', '2025-06-14', 3600)]],
      ['2025-06-15', [e('b', '2025-06-15', 1800), running]],
    ]);
    const totals = liveDayTotals(week, [running], 1000 + 2700);
    expect([...totals]).toEqual([
      ['2025-06-14', 3600],
      ['2025-06-15', 1800 + 2700],
    ]);
  });

  it('names rows from the lookups, falling back to the project id', () => {
    const lookups = lookupsOf([{ id: 'p1', label: 'Audit', sub: 'Acme' }], [{ id: 'a1', label: 'Review', sub: '' }]);
    const rows = entryRows([e('a', 'd', 60, { activity_id: 'a1', locked: 1 }), e('b', 'd', 0, { project_id: 'px' })], lookups, 0);
    expect(rows.map(({ company, project, activity, locked }) => ({ company, project, activity, locked }))).toEqual([
      { company: 'Acme', project: 'Audit', activity: 'Review', locked: true },
      { company: '', project: 'px', activity: '', locked: false },
    ]);
  });
});
