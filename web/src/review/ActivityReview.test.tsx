import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { nativeCommands } from '../native/commands';
import { FakeBridge } from '../native/testing/fakeBridge';
import type { Entry, StoreRow } from '../native/types';
import { groupActivity, activityRows } from '../tracker';
import { rule } from '../tracker/testing/fixtures';
import { dayBounds } from '../util/calendar';
import { ActivityReview } from './ActivityReview';
import { clickSelection, groupShots, logPlan, screenshotUrl, selectedIndices } from './reviewLogic';

const day = '2026-03-10';
const [midnight] = dayBounds(day);
const at = (h: number, m = 0) => midnight + h * 3600 + m * 60;
let nextId = 1;
const block = (from: number, to: number, over: StoreRow = {}): StoreRow => ({
  id: nextId++,
  app_key: 'org.editor',
  app: 'Editor',
  title: 'main.cpp',
  url: '',
  keys: 0,
  clicks: 0,
  started_at: from,
  ended_at: to,
  ...over,
});

describe('review rules', () => {
  it('keeps screenshot addresses inside the screenshots folder', () => {
    const folder = '/home/u/.local/share/app/shots';
    expect(screenshotUrl(folder, '1-abc.jpg')).toBe(`asset://localhost/${encodeURIComponent(`${folder}/1-abc.jpg`)}`);
    expect(screenshotUrl(`${folder}/`, `${folder}/2.jpg`)).toBe(`asset://localhost/${encodeURIComponent(`${folder}/2.jpg`)}`);
    for (const path of ['../time.sqlite', `${folder}/../x.jpg`, '/etc/passwd', `${folder}-other/x.jpg`, '', 'a/./b.jpg'])
      expect(screenshotUrl(folder, path)).toBeNull();
    expect(screenshotUrl('', 'x.jpg')).toBeNull();
  });

  it('selects with Shift across logged groups, which stay out of the selection', () => {
    const logged = [false, false, false, true, false];
    let s = clickSelection(null, 1, false, false);
    s = clickSelection(s, 4, true, false);
    expect(selectedIndices(s, logged)).toEqual([1, 2, 4]);
    expect(clickSelection(s, 3, false, true)).toBe(s);
    expect(clickSelection({ anchor: 2, end: 2 }, 2, false, false)).toBeNull();
    expect(clickSelection({ anchor: 1, end: 4 }, 2, false, false)).toEqual({ anchor: 2, end: 2 });
  });

  it('shows a screenshot with the span it was taken in, not with one that ends at that second', () => {
    const group = { spans: [{ from: 100, to: 200, seconds: 100 }] };
    expect(groupShots(group, [{ taken_at: 100, path: 'a' }, { taken_at: 200, path: 'b' }]).map((s) => s.path)).toEqual(['a']);
  });

  it('logs a spread-out item of the whole-day mode without times that would cover the other items', () => {
    const rows = activityRows([
      block(at(9), at(9, 20)),
      block(at(9, 20), at(10), { app_key: 'chat', app: 'Chat', title: 'General' }),
      block(at(10), at(10, 10)),
    ]);
    const [from, to] = dayBounds(day);
    const item = groupActivity(rows, 'item', from, to).find((g) => g.app === 'Editor')!;
    expect(logPlan([item], 'item')).toMatchObject({ started_at: null, ended_at: null, seconds: 1800, notes: 'main.cpp' });
    const dynamic = groupActivity(rows, 'dynamic', from, to).filter((g) => g.app === 'Editor');
    expect(logPlan(dynamic, 'dynamic')).toMatchObject({ started_at: at(9), ended_at: at(10, 10), seconds: 1800 });
  });
});

interface Setup {
  rows?: StoreRow[];
  entries?: Entry[];
  stored?: Record<string, string>;
  learned?: Record<string, unknown> | null;
}

function mount({ rows = [], entries = [], stored = {}, learned = null }: Setup = {}) {
  const settings = new Map(Object.entries({ activity_enabled: '1', ...stored }));
  const saved: Entry[] = [];
  const b = new FakeBridge()
    .on('activity_for_range', () => rows)
    .on('entries_for_day', () => [...entries, ...saved])
    .on('activity_support', () => ({ foreground: true, titles: true, input: true }))
    .on('activity_permission', () => ({ titles: true }))
    .on('setting_get', ({ key }) => settings.get(key as string) ?? null)
    .on('setting_set', ({ key, value }) => void settings.set(key as string, value as string))
    .on('shot_support', () => true)
    .on('shots_for_range', () => [{ id: 1, taken_at: at(9, 5), path: '1-a.jpg', app_key: 'org.editor', app: 'Editor' }])
    .on('shot_dir', () => '/data/shots')
    .on('cache_get', ({ kind }) => (kind === 'project' ? [{ id: 'P1', label: 'Website', sub: 'Acme' }] : []))
    .on('activity_learned', () => learned)
    .on('activity_learn_put', () => null)
    .on('entry_save', ({ entry }) => void saved.push(entry as Entry));
  const created: string[] = [];
  const formServices = { settingGet: async () => null, settingSet: async () => null, activities: async () => [] };
  render(
    <ActivityReview
      bridge={b}
      commands={nativeCommands(b)}
      rules={[rule({ term: 'docs.example', project_id: 'P1', enabled: 0 })]}
      onOpenRecordingSettings={() => undefined}
      onCreateRule={(term) => created.push(term)}
      formServices={formServices}
      now={() => new Date((at(18)) * 1000)}
    />,
  );
  return { b, settings, saved, created };
}

afterEach(cleanup);

describe('ActivityReview', () => {
  it('says nothing was recorded on an empty day, and which day', async () => {
    mount();
    expect(await screen.findByText('Nothing recorded yet today.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Previous day' }));
    expect(await screen.findByText('Nothing recorded yet this day.')).toBeTruthy();
  });

  it('groups by the stored mode, with totals, gaps, screenshots and the tracked badge', async () => {
    const rows = [
      block(at(9), at(9, 30)),
      block(at(10), at(10, 15), { app_key: 'org.browser', app: 'Browser', title: 'Guide', url: 'https://www.docs.example/a' }),
      block(at(11), at(11, 30)),
    ];
    const { settings } = mount({ rows, stored: { activity_group: 'dynamic' } });
    const first = await screen.findByRole('button', { name: /09:00–09:30/ });
    expect(within(first).getByText('0.50')).toBeTruthy();
    expect(screen.getByText('Nothing recorded for 30 minutes')).toBeTruthy();
    expect(screen.getByText('Nothing recorded for 45 minutes')).toBeTruthy();
    expect(screen.getByText('1.25 recorded')).toBeTruthy();
    expect(screen.getByText('Browser · docs.example')).toBeTruthy();
    expect(within(screen.getByRole('button', { name: /10:00–10:15/ })).getByText('Tracked')).toBeTruthy();
    const shot = await screen.findByRole('button', { name: 'Screenshot at 09:05' });
    expect(shot.querySelector('img')!.getAttribute('src')).toBe(`asset://localhost/${encodeURIComponent('/data/shots/1-a.jpg')}`);

    fireEvent.change(screen.getByRole('combobox', { name: 'Group activity' }), { target: { value: 'item' } });
    const editor = await screen.findByRole('button', { name: /09:00–11:30.*main\.cpp/ });
    expect(within(editor).getByText('1.00')).toBeTruthy();
    expect(screen.getByText('09:00–09:30')).toBeTruthy();
    expect(screen.queryByText(/^Nothing recorded for/)).toBeNull();
    expect(settings.get('activity_group')).toBe('item');
  });

  it('logs the selection as one entry with the learned pick, remembers the choice and marks it logged', async () => {
    const rows = [block(at(9), at(9, 20)), block(at(10), at(10, 10))];
    const { b, saved } = mount({
      rows,
      stored: { activity_assign: '1' },
      learned: { app_key: 'org.editor', project_id: 'P1', activity_id: null, task_id: null, ticket_id: null, updated_at: 1 },
    });
    fireEvent.click(await screen.findByRole('button', { name: /09:00–09:20/ }));
    fireEvent.click(screen.getByRole('button', { name: /10:00–10:10/ }), { shiftKey: true });
    expect(screen.getByText('0.50 selected · 2 blocks')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Track Editor' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Log this time' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Save' }));
    await waitFor(() => expect(saved.length).toBe(1));
    expect(saved[0]).toMatchObject({
      project_id: 'P1',
      spent_on: day,
      seconds: 1800,
      notes: 'main.cpp',
      started_at: at(9),
      ended_at: at(10, 10),
      task_id: null,
      ticket_id: null,
    });
    expect(b.callsOf('activity_learn_put')[0].pick).toMatchObject({ app_key: 'org.editor', project_id: 'P1', activity_id: null });
    await waitFor(() => expect(screen.getAllByText('Logged').length).toBe(2));
    expect(screen.queryByText(/selected ·/)).toBeNull();
  });

  it('hands the lead group’s term to the rule dialog and shows screenshots large until Escape', async () => {
    const { created } = mount({ rows: [block(at(9), at(9, 20))] });
    fireEvent.click(await screen.findByRole('button', { name: /09:00–09:20/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Track Editor' }));
    expect(created).toEqual(['Editor']);
    fireEvent.click(await screen.findByRole('button', { name: 'Screenshot at 09:05' }));
    expect(screen.getByRole('button', { name: 'Close screenshot' })).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Close screenshot' })).toBeNull());
  });
});
