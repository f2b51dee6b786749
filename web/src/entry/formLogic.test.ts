import { describe, expect, it } from 'vitest';
import { checkSave, formLabels, messages, openingValues, projectShownValue, type FormValues } from './formLogic';

const acme = { id: 'p1', label: 'Audit', sub: 'Acme' };
const old = { id: 'p0', label: 'Legacy', sub: '' };

describe('openingValues', () => {
  it('finds the project among active, then inactive projects, and shows seconds as hours', () => {
    expect(openingValues({ project_id: 'p0', activity_id: 'a1', notes: 'n', seconds: 5400 }, [acme], [old])).toEqual({
      project: old,
      activityId: 'a1',
      notes: 'n',
      time: '1.50',
    });
    expect(openingValues(null, [acme], [old])).toEqual({ project: null, activityId: null, notes: '', time: '' });
    expect(openingValues({ project_id: 'gone' }, [acme], []).project).toBeNull();
  });
});

describe('checkSave', () => {
  const values = (time: string, project: FormValues['project'] = acme): FormValues => ({
    project,
    activityId: 'a1',
    notes: '<b>x</b>',
    time,
  });
  it.each([
    // time, prefilled, isToday, expected seconds or error
    ['1:30', false, true, 5400],
    ['1.5', false, true, 5400],
    [' 2 ', true, false, 7200],
    ['0', false, false, 0],
    ['10:00:15', false, true, 36015],
    ['1:75', false, true, messages.badTime],
    ['1:60', false, true, messages.badTime],
    ['-1', false, true, messages.badTime],
    ['abc', false, true, messages.badTime],
    [':30', false, true, messages.badTime],
    ['1.2.3', false, true, messages.badTime],
    ['99999999999999999999999999999999999999999', false, true, 1e41 * 3600],
    ['9'.repeat(400), false, true, messages.badTime], // not finite
    ['', false, true, null],
    ['   ', false, true, null],
    ['', true, true, messages.enterTime],
    ['', false, false, messages.notToday],
  ])('time %j prefilled=%s today=%s', (time, prefilled, isToday, want) => {
    const answer = checkSave(values(time), prefilled, isToday);
    if (typeof want === 'string') expect(answer).toEqual({ error: want });
    else expect(answer).toEqual({ result: { project_id: 'p1', activity_id: 'a1', notes: '<b>x</b>', seconds: want } });
  });

  it('asks for a project before looking at the time', () => {
    expect(checkSave(values('junk', null), false, true)).toEqual({ error: messages.pickProject });
  });
});

describe('labels', () => {
  it('names the main button and time field by what a save will do', () => {
    expect(formLabels(false, true, '', false)).toEqual({
      heading: 'New Time Entry',
      timeLabel: 'Time (blank starts a timer)',
      timePlaceholder: '0.00',
      mainButton: 'Start',
    });
    expect(formLabels(false, true, '1', false).mainButton).toBe('Save');
    expect(formLabels(true, true, '', false)).toMatchObject({ heading: 'Edit Time Entry', timeLabel: 'Time', mainButton: 'Save' });
    expect(formLabels(false, false, '', true)).toMatchObject({ timePlaceholder: '1.5', mainButton: 'Saving…' });
    expect(projectShownValue(acme)).toBe('Acme · Audit');
    expect(projectShownValue(old)).toBe('Legacy');
  });
});
