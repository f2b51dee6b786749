import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CacheRow } from '../native/types';
import type { FormResult } from '../shell/entryChannel';
import { EntryForm } from './EntryForm';
import type { FormServices } from './formServices';

const projects: CacheRow[] = [
  { id: 'p1', label: 'Audit', sub: 'Acme' },
  { id: 'p2', label: '<img src=x onerror=alert(1)>', sub: 'beta' },
];

function services(settings: Record<string, string> = {}): FormServices & { written: Record<string, string> } {
  const written: Record<string, string> = {};
  return {
    written,
    settingGet: async (k) => settings[k] ?? null,
    settingSet: async (k, v) => void (written[k] = v),
    activities: async (id) => (id === 'p1' ? [{ id: 'a1', name: 'Development' }, { id: 'a2', name: 'Meeting' }] : []),
  };
}

function show(options: { initial?: Record<string, unknown> | null; isToday?: boolean; onSave?: (r: FormResult) => Promise<void>; settings?: Record<string, string> } = {}) {
  const onSave = vi.fn(options.onSave ?? (async () => undefined));
  const onClose = vi.fn();
  const s = services(options.settings);
  render(
    <EntryForm
      closing={false}
      isToday={options.isToday ?? true}
      projects={projects}
      inactiveProjects={[{ id: 'old', label: 'Legacy', sub: '' }]}
      initial={(options.initial ?? null) as never}
      onClose={onClose}
      onSave={onSave}
      services={s}
    />,
  );
  return { onSave, onClose, services: s };
}

const key = (k: string, extra: Partial<KeyboardEventInit> = {}) => fireEvent.keyDown(document.activeElement ?? document.body, { key: k, ...extra });

afterEach(cleanup);

describe('EntryForm', () => {
  it('opens the project picker by typing, filters, and picks the first item with Enter', async () => {
    const { onSave, services: s } = show();
    const trigger = screen.getByRole('button', { name: 'Project' });
    trigger.focus();
    key('a');
    const search = await screen.findByPlaceholderText('Search projects or companies…');
    expect((search as HTMLInputElement).value).toBe('a');
    fireEvent.input(search, { target: { value: 'acau' } });
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['Audit']);
    key('Enter');
    expect(screen.getByRole('button', { name: 'Project' }).textContent).toBe('Acme · Audit');
    await waitFor(() => expect(screen.getByRole('button', { name: 'Activity' })).not.toHaveProperty('disabled', true));
    // A blank time on a new form for today starts a timer.
    expect(screen.getByRole('button', { name: 'Start' })).toBeTruthy();
    key('Enter');
    await waitFor(() => expect(onSave).toHaveBeenCalledWith({ project_id: 'p1', activity_id: null, notes: '', seconds: null }));
    await waitFor(() => expect(s.written).toEqual({ last_project_id: 'p1', last_activity_id: '' }));
  });

  it('Tab from the open project picker skips the disabled activity picker; Escape closes the picker, then the form', async () => {
    const { onClose } = show();
    fireEvent.click(screen.getByRole('button', { name: 'Project' }));
    await screen.findByPlaceholderText('Search projects or companies…');
    key('Tab');
    expect(document.activeElement).toBe(screen.getByLabelText('Description'));
    expect(screen.queryByPlaceholderText('Search projects or companies…')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Project' }));
    await screen.findByPlaceholderText('Search projects or companies…');
    key('Escape');
    expect(screen.queryByPlaceholderText('Search projects or companies…')).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    key('Escape');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('shows the validation texts and hands over parsed seconds', async () => {
    const { onSave } = show({ isToday: false, settings: { last_project_id: 'p1', last_activity_id: 'a2' } });
    // The last project and activity come back on a new form.
    await waitFor(() => expect(screen.getByRole('button', { name: 'Activity' }).textContent).toBe('Meeting'));
    fireEvent.click(screen.getByRole('button', { name: 'Start' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Enter a time — you can’t start a running timer on a different day.');
    const time = screen.getByLabelText('Time') as HTMLInputElement;
    fireEvent.input(time, { target: { value: '1a:3b0' } });
    expect(time.value).toBe('1:30');
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(onSave).toHaveBeenCalledWith({ project_id: 'p1', activity_id: 'a2', notes: '', seconds: 5400 }));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('a prefilled form requires a time, keeps an inactive project and shows a failed save', async () => {
    const { onSave } = show({
      initial: { project_id: 'old', notes: 'n' },
      onSave: async () => {
        throw new Error('UNIQUE constraint failed');
      },
    });
    expect(screen.getByRole('heading').textContent).toBe('Edit Time Entry');
    expect(screen.getByRole('button', { name: 'Project' }).textContent).toBe('Legacy');
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Enter a time.');
    fireEvent.input(screen.getByLabelText('Time'), { target: { value: '0:45' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Error: UNIQUE constraint failed');
    expect(onSave).toHaveBeenCalledWith({ project_id: 'old', activity_id: null, notes: 'n', seconds: 2700 });
    expect(screen.getByRole('button', { name: 'Save' })).toHaveProperty('disabled', false);
  });

  it('draws names as text, never as markup', async () => {
    show({ initial: { project_id: 'p2', seconds: 60 } });
    const trigger = screen.getByRole('button', { name: 'Project' });
    expect(trigger.textContent).toBe('beta · <img src=x onerror=alert(1)>');
    expect(document.querySelector('img')).toBeNull();
  });
});
