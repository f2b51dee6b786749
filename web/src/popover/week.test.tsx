import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import type { Preset } from '../native/types';
import { menuMargin, placeEntryMenu, placePresetMenu } from './menuPlacement';
import { presetOf, presetRows, presetsEqual } from './presets';
import type { MemoryStore } from './testing/memoryStore';
import { mount, T0, today } from './testing/mountPopover';
import { lookupsOf } from './weekModel';

afterEach(cleanup);

const preset = (extra: Partial<Preset> = {}): Preset => ({
  id: 'x',
  project_id: 'p1',
  activity_id: null,
  notes: 'Standup',
  seconds: 900,
  ...extra,
});

describe('presets', () => {
  it.each([
    ['notes differing by surrounding blanks', preset({ notes: '  Standup ' }), true],
    ['a missing activity and an empty one', preset({ activity_id: '' }), true],
    ['other notes', preset({ notes: 'Stand up' }), false],
    ['other seconds', preset({ seconds: 901 }), false],
    ['another activity', preset({ activity_id: 'a1' }), false],
  ])('%s: equal %s', (_, other, equal) => {
    expect(presetsEqual(preset(), { ...other, id: 'y' })).toBe(equal);
  });

  it('labels rows by notes, else by project, with the company, project and activity below', () => {
    const lookups = lookupsOf([{ id: 'p1', label: 'Audit', sub: 'Acme' }], [{ id: 'a1', label: 'Review', sub: '' }]);
    const rows = presetRows([preset({ activity_id: 'a1' }), preset({ notes: '  ', project_id: 'px' })], lookups);
    expect(rows.map(({ label, sub }) => [label, sub])).toEqual([
      ['Standup', 'Acme · Audit · Review'],
      ['px', ''],
    ]);
  });

  it('takes a finished entry’s duration', () => {
    expect(presetOf({ id: 'e', project_id: 'p1', spent_on: today, seconds: 60 }, 'n', T0)).toEqual({
      id: 'n',
      project_id: 'p1',
      activity_id: null,
      notes: '',
      seconds: 60,
    });
  });
});

describe('menu placement', () => {
  const win = { width: 410, height: 500 };
  const menu = { width: 180, height: 120 };
  it.each([
    [10, 20, { left: 10, top: 20 }],
    [405, 495, { left: 410 - 180 - menuMargin, top: 500 - 120 - menuMargin }],
    [0, 0, { left: 8, top: 8 }],
  ])('an entry menu at %d,%d goes to %j', (x, y, point) => {
    expect(placeEntryMenu(x, y, menu, win)).toEqual(point);
  });

  it('opens the presets menu upward, 6 px above its button, inside the window', () => {
    expect(placePresetMenu({ left: 100, top: 450 }, menu, win)).toEqual({ left: 100, top: 450 - 120 - 6 });
    expect(placePresetMenu({ left: 300, top: 60 }, menu, win)).toEqual({ left: 410 - 180 - 8, top: 8 });
  });
});

const seedWeek = (store: MemoryStore) => {
  store.save({ id: '01A', project_id: 'p1', spent_on: today, seconds: 3600, notes: ' Standup ' });
  store.save({ id: '01B', project_id: 'p1', spent_on: today, seconds: 0, started_at: T0 - 2700, ended_at: null });
  store.save({ id: '01C', project_id: 'p1', spent_on: today, seconds: 1800, locked: 1 });
  store.save({ id: '01D', project_id: 'p1', spent_on: '2025-06-14', seconds: 7200 });
};

const rowOf = (id: string) => document.querySelectorAll('.week-row')[['01A', '01B', '01C'].indexOf(id)] as HTMLElement;

describe('week view', () => {
  it('counts a running timer live, resumes only today’s finished rows and locks locked ones', async () => {
    mount(true, seedWeek);
    await screen.findByText('4.25 this week');
    const strip = document.querySelectorAll('.week-hours');
    expect(strip[6].textContent).toBe('2.25');
    expect(strip[5].textContent).toBe('2.00');
    expect(within(rowOf('01A')).getByRole('button', { name: 'Resume' })).toBeTruthy();
    expect(within(rowOf('01B')).getByRole('button', { name: 'Stop' })).toBeTruthy();
    expect(within(rowOf('01C')).getByRole('img', { name: 'Locked' })).toBeTruthy();
    fireEvent.contextMenu(rowOf('01C'));
    expect(screen.queryByRole('menu')).toBeNull();

    // Yesterday offers no resume; the week back and forth keeps the selected day.
    fireEvent.click(screen.getByRole('button', { name: /June 14/ }));
        await waitFor(() => expect(document.querySelectorAll('.week-row')).toHaveLength(1));
    expect(screen.queryByRole('button', { name: 'Resume' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Previous week' }));
    await screen.findByText('Nothing logged this day.');
    fireEvent.click(screen.getByRole('button', { name: 'Next week' }));
    await waitFor(() => expect(document.querySelectorAll('.week-row')).toHaveLength(1));
    expect(screen.getByRole('button', { name: /June 14/ }).getAttribute('aria-pressed')).toBe('true');
  });

  it('deletes through the armed delete, and Escape disarms before it closes', async () => {
    const store = mount(true, seedWeek);
    await waitFor(() => expect(document.querySelectorAll('.week-row')).toHaveLength(3));
    fireEvent.contextMenu(rowOf('01B'), { clientX: 400, clientY: 490 });
    expect((screen.getByRole('menuitem', { name: 'Delete' }) as HTMLButtonElement).disabled).toBe(true);
    const runningPreset = screen.getByRole('menuitem', { name: 'Save as preset' }) as HTMLButtonElement;
    expect([runningPreset.disabled, runningPreset.title]).toEqual([
      true,
      'The clock is still going — stop it first, so the preset keeps a finished duration',
    ]);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();

    fireEvent.contextMenu(rowOf('01A'), { clientX: 20, clientY: 30 });
    fireEvent.click(screen.getByRole('menuitem', { name: 'Delete' }));
    expect(store.get('01A')!.deleted).toBe(0);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.getByRole('menuitem', { name: 'Delete' })).toBeTruthy();
    fireEvent.click(screen.getByRole('menuitem', { name: 'Delete' }));
    // An edit stored after the week was drawn is what the delete writes and the undo brings back.
    store.rows.set('01A', { ...store.get('01A')!, seconds: 4500 });
    fireEvent.click(screen.getByRole('menuitem', { name: 'Click again to delete' }));
    await waitFor(() => expect(store.get('01A')!.deleted).toBe(1));
    expect(store.get('01A')!.seconds).toBe(4500);
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('saves a preset once, lists it and books it on the selected day', async () => {
    const store = mount(true, seedWeek);
    await waitFor(() => expect(document.querySelectorAll('.week-row')).toHaveLength(3));
    fireEvent.contextMenu(rowOf('01A'));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Save as preset' }));
    expect(JSON.parse(store.settings.get('entry_presets')!)).toMatchObject([{ project_id: 'p1', notes: ' Standup ', seconds: 3600 }]);
    fireEvent.contextMenu(rowOf('01A'));
    const again = screen.getByRole('menuitem', { name: 'Already a preset' }) as HTMLButtonElement;
    expect([again.disabled, again.title]).toEqual([true, 'The footer already has this exact preset']);
    fireEvent.click(document.querySelector('.menu-backdrop')!);

    fireEvent.click(screen.getByRole('button', { name: /June 13/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Presets (1) ▾' }));
    fireEvent.click(screen.getByRole('menuitem', { name: /Standup/ }));
    await waitFor(() => expect(store.list().filter((e) => e.spent_on === '2025-06-13')).toHaveLength(1));
    expect(store.list().find((e) => e.spent_on === '2025-06-13')).toMatchObject({ seconds: 3600, started_at: null, notes: ' Standup ' });

    fireEvent.click(screen.getByRole('button', { name: 'Presets (1) ▾' }));
    fireEvent.click(screen.getByRole('button', { name: 'Remove preset Standup' }));
    expect(await screen.findByText('Right-click an entry and choose “Save as preset”.')).toBeTruthy();
    expect(store.settings.get('entry_presets')).toBe('[]');
  });

  it('offers the summary for an earlier week while activity recording is on', async () => {
    const asked: string[] = [];
    mount(true, (s) => s.settings.set('activity_enabled', '1'), { weekSummary: async (day) => void asked.push(day) });
    await screen.findByText('Nothing logged today.');
    expect(screen.queryByRole('button', { name: 'Summary' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Previous week' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Summary' }));
    expect(asked).toEqual(['2025-06-08']);
  });
});
