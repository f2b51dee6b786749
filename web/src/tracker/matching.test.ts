import { describe, expect, it } from 'vitest';
import {
  coolDown,
  distinctProjects,
  firstMatchingRule,
  matchingRules,
  openAppsMatchTarget,
  sameTargetAndNotes,
  targetForRule,
  termMatches,
} from './matching';
import { rule } from './testing/fixtures';


const sample = { app: 'Code', title: 'main.cpp — tovarin', url: 'https://Docs.Example.org/a?q=(1)' };

describe('termMatches', () => {
  it.each([
    ['  code  ', 'phrase', true],
    ['', 'phrase', false],
    ['   ', 'words', false],
    ['CODE MAIN', 'phrase', true], // name and title joined by one blank
    ['tovarin main.cpp', 'words', true],
    ['tovarin main.cpp', 'phrase', false],
    ['tovarin  main.cpp', 'anything else', false],
    ['docs.example.org', 'phrase', true],
    ['(1)', 'phrase', true],
    ['c++', 'phrase', false],
    ['[', 'words', false],
    ['tovarin https', 'phrase', true], // title and address joined by one blank
  ])('%j in mode %s → %s', (term, mode, expected) => {
    expect(termMatches(term, mode, sample)).toBe(expected);
  });

  it('treats missing sample fields and a non-text term as empty', () => {
    expect(termMatches('code', 'phrase', { app: 'Code' } as never)).toBe(true);
    expect(termMatches(null, 'phrase', sample)).toBe(false);
    expect(termMatches('c++', 'phrase', { app: 'g++ and c++', title: '', url: '' })).toBe(true);
  });
});

describe('rule order and choice', () => {
  const rules = [
    rule({ id: 'b', position: 1, term: 'code' }),
    rule({ id: 'a', position: 1, term: 'code' }),
    rule({ id: 'off', position: 0, term: 'code', enabled: 0 }),
    rule({ id: 'z', position: 2, term: 'nothing here' }),
    rule({ id: 'c', position: -1, term: 'main', project_id: 'Q' }),
  ];

  it('tries rules by position then id, and never a disabled one', () => {
    expect(matchingRules(rules, sample).map((r) => r.id)).toEqual(['c', 'a', 'b']);
    expect(firstMatchingRule(rules, sample)?.id).toBe('c');
    expect(firstMatchingRule(rules, { app: 'x', title: '', url: '' })).toBeNull();
  });

  it('keeps the first rule of each project', () => {
    const list = ['P', 'Q', 'P', 'R'].map((p, i) => rule({ id: `r${i}`, project_id: p }));
    expect(distinctProjects(list).map((r) => r.id)).toEqual(['r0', 'r1', 'r3']);
  });
});

describe('targets', () => {
  const b = rule({ id: 'b', position: 1, activity_id: 'A', description: 'B' });
  const a = rule({ id: 'a', position: 2, activity_id: 'A', description: 'A' });
  const other = rule({ id: 'o', position: 0, activity_id: 'X', description: 'other' });

  it('gives every rule of one target the lead rule’s notes', () => {
    expect(targetForRule([a, other, b], a)).toEqual({
      project_id: 'P',
      activity_id: 'A',
      task_id: null,
      ticket_id: null,
      notes: 'B',
    });
    expect(targetForRule([a, { ...b, enabled: 0 }], a).notes).toBe('A');
  });

  it('compares missing ids as null and missing notes as empty', () => {
    expect(sameTargetAndNotes({ project_id: 'P' }, { project_id: 'P', activity_id: null, notes: '' })).toBe(true);
    expect(sameTargetAndNotes({ project_id: 'P', notes: 'x' }, { project_id: 'P' })).toBe(false);
  });

  it('keeps a target alive while an application one of its rules names is open', () => {
    const rules = [rule({ term: 'code' }), rule({ id: 'q', term: 'mail', project_id: 'Q' })];
    const target = { project_id: 'P', activity_id: null, task_id: null, ticket_id: null };
    expect(openAppsMatchTarget(rules, target, ['Files', 'Code'])).toBe(true);
    expect(openAppsMatchTarget(rules, target, ['Mail'])).toBe(false);
    expect(openAppsMatchTarget(rules, target, null)).toBe(false);
    expect(openAppsMatchTarget([rule({ term: 'code', enabled: 0 })], target, ['Code'])).toBe(false);
  });
});

describe('coolDown', () => {
  it('stays quiet while the rule keeps matching and forgets it 900 s after its last match', () => {
    const table = new Map([['r', 36_000]]);
    expect(coolDown(table, ['r'], 'r', 36_600)).toBe(true);
    expect(coolDown(table, ['r'], 'r', 37_200)).toBe(true);
    expect(coolDown(table, [], 'r', 38_099)).toBe(true);
    expect(coolDown(table, [], 'r', 38_100)).toBe(false);
    expect(table.size).toBe(0);
  });

  it('forgets a declined rule that never matches again on any call 900 s later', () => {
    const table = new Map([['r', 100]]);
    expect(coolDown(table, [], '', 1000)).toBe(false);
    expect(table.has('r')).toBe(false);
  });
});
