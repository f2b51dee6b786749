import { describe, expect, it } from 'vitest';
import { activityGroups, fuzzyMatch, nextFocusable, projectGroups, type Project } from './matching';

const projects: Project[] = [
  { id: 'p1', label: 'Website', sub: 'beta Labs' },
  { id: 'p2', label: 'Audit', sub: 'Acme' },
  { id: 'p3', label: 'Internal', sub: '' },
  { id: 'p4', label: 'Apps', sub: 'Acme' },
  { id: 'p5', label: 'Admin', sub: '' },
];

describe('fuzzyMatch', () => {
  it.each([
    ['', 'anything', true],
    ['acau', 'Acme Audit', true],
    ['ACA', 'acme apps', true],
    ['aca', 'Acme Apps', true],
    ['caa', 'Acme Audit', false], // same letters, order not in the text
    ['aa', 'a', false], // each character needs a later occurrence
    ['zz', 'Acme', false],
    ['é', 'Café', true],
  ])('%s in %s is %s', (query, text, want) => {
    expect(fuzzyMatch(query, text)).toBe(want);
  });
});

describe('projectGroups', () => {
  it('orders companies case-insensitively with company-less projects last', () => {
    const groups = projectGroups(projects, '');
    expect(groups.map((g) => [g.key, g.header])).toEqual([
      ['Acme', 'Acme'],
      ['beta Labs', 'beta Labs'],
      [' none', undefined],
    ]);
    expect(groups[0].items.map((i) => i.label)).toEqual(['Apps', 'Audit']);
    expect(groups[2].items.map((i) => i.label)).toEqual(['Admin', 'Internal']);
  });

  it('matches company and project together and drops emptied companies', () => {
    // "ac" from the company, "u" from the project.
    expect(projectGroups(projects, 'acu')).toEqual([{ key: 'Acme', header: 'Acme', items: [{ id: 'p2', label: 'Audit' }] }]);
    expect(projectGroups(projects, 'intern').map((g) => g.key)).toEqual([' none']);
    expect(projectGroups(projects, 'qqq')).toEqual([]);
  });
});

describe('activityGroups', () => {
  const options = [
    { id: 'a2', name: 'Meeting' },
    { id: 'a1', name: 'Development' },
  ];
  it('keeps the given order in one group, or gives no group', () => {
    expect(activityGroups(options, '')).toEqual([
      { key: 'all', items: [{ id: 'a2', label: 'Meeting' }, { id: 'a1', label: 'Development' }] },
    ]);
    expect(activityGroups(options, 'dvl')[0].items.map((i) => i.id)).toEqual(['a1']);
    expect(activityGroups(options, 'x')).toEqual([]);
    expect(activityGroups([], '')).toEqual([]);
  });
});

describe('nextFocusable', () => {
  const fields = [{}, { disabled: true }, {}, {}];
  it.each([
    [0, false, 2], // skips the disabled activity picker
    [2, true, 0],
    [3, false, null],
    [0, true, null],
    [-1, false, null],
  ])('from %i backwards=%s gives %s', (index, backwards, want) => {
    expect(nextFocusable(fields, index, backwards)).toBe(want);
  });
});
