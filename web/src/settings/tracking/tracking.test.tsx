import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FakeBridge } from '../../native/testing/fakeBridge';
import type { BrowserRow, TrackerRule } from '../../native/types';
import { activityRows, groupActivity } from '../../tracker';
import { rule } from '../../tracker/testing/fixtures';
import { dialogTitle, newRule, openTabs, saveBlocker, termGroups } from './ruleLogic';
import { TrackingTab } from './TrackingTab';
import { browserStatus, graceMinutesShown, graceSecondsStored, minSecondsStored, shotMinutesShown, shotMinutesStored } from './trackingLogic';

describe('tracking fields', () => {
  it('read and store their numbers as the settings say', () => {
    expect([graceSecondsStored('300'), graceSecondsStored('5'), graceSecondsStored(''), graceSecondsStored('-3'), graceSecondsStored('x')]).toEqual(['14400', '300', '0', '0', '0']);
    expect([graceMinutesShown(null), graceMinutesShown(''), graceMinutesShown('90'), graceMinutesShown('abc')]).toEqual([10, 10, 2, 0]);
    expect([minSecondsStored('-5'), minSecondsStored(''), minSecondsStored('45')]).toEqual(['0', '0', '45']);
    expect([shotMinutesStored(''), shotMinutesStored('0'), shotMinutesStored('x'), shotMinutesStored('15')]).toEqual(['10', '10', '10', '15']);
    expect([shotMinutesShown(null), shotMinutesShown('0'), shotMinutesShown('3')]).toEqual([10, 10, 3]);
  });

  it('gives each browser its status and actions', () => {
    const b = (over: Partial<BrowserRow>): BrowserRow => ({
      id: 'x', name: 'X', family: 'chromium', installed: true, connected: false, installUrl: '', storeless: false, appKey: 'x.app', bundled: false, ...over,
    });
    const page = { app_key: 'x.app', at: 1, title: '', url: '' };
    const cases: [BrowserRow, typeof page | null, string, string[]][] = [
      [b({ family: 'safari' }), page, 'Reporting pages', ['get-safari', 'check']],
      [b({ family: 'safari', bundled: true }), null, 'Included with this app · turn it on in Safari', ['check']],
      [b({ family: 'safari' }), null, 'Extension not reporting yet', ['get-safari', 'check']],
      [b({ connected: true }), page, 'Set up · reporting pages', ['disconnect']],
      [b({ connected: true }), { ...page, app_key: 'other' }, 'Set up · no page reported yet', ['disconnect']],
      [b({}), null, 'Not set up', ['install', 'connect']],
    ];
    for (const [browser, last, status, actions] of cases) expect(browserStatus(browser, last)).toEqual({ status, actions });
  });
});

describe('rule dialog rules', () => {
  it('places a new rule after the highest position, whatever the count', () => {
    const rules = [rule({ id: 'a', position: 0 }), rule({ id: 'b', position: 7 })];
    expect(newRule('n', 'figma', rules)).toMatchObject({ id: 'n', term: 'figma', position: 8, match_mode: 'phrase', auto_start: 0, enabled: 1 });
    expect(newRule('n', '', []).position).toBe(0);
    expect(dialogTitle(rules[0], rules)).toBe('Edit tracking rule');
    expect(dialogTitle(newRule('n', '', rules), rules)).toBe('Add tracking rule');
  });

  it('needs a term that is not blank and a project', () => {
    expect(saveBlocker({ term: '   ', project_id: 'P' })).toMatch(/^A rule needs a term/);
    expect(saveBlocker({ term: 'figma', project_id: '' })).toMatch(/^Pick a project/);
    expect(saveBlocker({ term: '.*(', project_id: 'P' })).toBeNull();
  });

  it('types the open tabs and groups the term sources without repeats', () => {
    const tabs = openTabs([
      { origin: 'https://www.docs.example', title: 'A' },
      { origin: 'https://docs.example', title: 'B' },
      { origin: 'https://docs.example/x', title: 7 },
      { origin: 42, title: 'number origin' },
      'not a tab',
      null,
      { origin: 'https://blog.example', title: '  Post  ' },
    ]);
    expect(tabs.length).toBe(4);
    expect(tabs[2].title).toBe('');
    const rows = activityRows([{ id: 1, app_key: 'ed', app: 'Editor', title: 't', url: '', keys: 0, clicks: 0, started_at: 0, ended_at: 600 }]);
    const groups = termGroups({ lastPageUrl: 'https://blog.example/p', tabs, openApps: ['Terminal', 'Editor', 'editor'], recent: groupActivity(rows, 'dynamic', 0, 700) }, '');
    expect(groups.map((g) => [g.header, g.items.map((i) => [i.id, i.label])])).toEqual([
      ['Last page', [['blog.example', 'blog.example']]],
      ['Open tabs', [['docs.example', 'docs.example · 3 tabs']]],
      ['Open now', [['Editor', 'Editor'], ['Terminal', 'Terminal']]],
    ]);
    expect(termGroups({ lastPageUrl: '', tabs: [], openApps: [], recent: [] }, '')).toEqual([]);
    expect(termGroups({ lastPageUrl: '', tabs: openTabs([{ origin: 'https://b.example', title: ' Post ' }]), openApps: [], recent: [] }, '')[0].items[0].label).toBe('Post — b.example');
  });
});

interface Setup {
  stored?: Record<string, string>;
  rules?: TrackerRule[];
  saveFails?: string;
  clearFails?: string;
}

function mount({ stored = {}, rules = [], saveFails, clearFails }: Setup = {}, host: 'tracking' | 'activity' = 'tracking') {
  const settings = new Map(Object.entries(stored));
  let saved = [...rules];
  const apps = [
    { app_key: 'org.chat', app: 'Chat', seconds: 5400, blocked: false },
    { app_key: 'org.bank', app: 'Bank', seconds: 0, blocked: true },
  ];
  const b = new FakeBridge()
    .on('setting_get', ({ key }) => settings.get(key as string) ?? null)
    .on('setting_set', ({ key, value }) => void settings.set(key as string, value as string))
    .on('activity_support', () => ({ foreground: true, titles: true, input: true }))
    .on('activity_permission', () => ({ titles: true }))
    .on('activity_setup', () => null)
    .on('shot_support', () => true)
    .on('shot_permission', () => true)
    .on('shot_request_permission', () => null)
    .on('tracker_rules', () => saved)
    .on('tracker_rule_save', ({ rule: r }) => {
      if (saveFails) throw saveFails;
      saved = [...saved, r as TrackerRule];
      return null;
    })
    .on('tracker_rule_delete', ({ id }) => void (saved = saved.filter((r) => r.id !== id)))
    .on('activity_app_list', () => apps)
    .on('activity_block_app', ({ appKey, blocked }) => void (apps.find((a) => a.app_key === appKey)!.blocked = blocked as boolean))
    .on('shots_clear_all', () => {
      if (clearFails) throw clearFails;
      return null;
    })
    .on('activity_clear_all', () => null)
    .on('bridge_browsers', () => [])
    .on('bridge_last_tab', () => null)
    .on('bridge_open_tabs', () => [{ origin: 123, title: 'x' }, { origin: 'https://docs.example', title: 5 }])
    .on('activity_open_apps', () => ['Editor'])
    .on('activity_for_range', () => [])
    .on('cache_get', ({ kind }) => (kind === 'project' ? [{ id: 'P1', label: 'Website', sub: 'Acme' }] : []));
  render(<TrackingTab bridge={b} host={host} ruleRequest={null} onRuleTaken={() => undefined} />);
  return { b, settings, saved: () => saved };
}

const section = async (name: string) => fireEvent.click(await screen.findByRole('tab', { name }));

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('TrackingTab', () => {
  it('stores its switches and number fields', async () => {
    const { b, settings } = mount({ stored: { activity_enabled: '1', tracker_enabled: '1', tracker_stop_no_match: '1' } });
    const recording = await screen.findByLabelText('Enable activity recording');
    await waitFor(() => expect((recording as HTMLInputElement).checked).toBe(true));
    fireEvent.click(screen.getByLabelText('Take screenshots'));
    expect(settings.get('activity_shots')).toBe('1');
    await waitFor(() => expect(b.sent.map((m) => m.event)).toContain('session-changed'));
    fireEvent.change(screen.getByLabelText('Take one every'), { target: { value: '0' } });
    expect(settings.get('activity_shot_minutes')).toBe('10');
    fireEvent.change(screen.getByLabelText('Group activities by'), { target: { value: 'item' } });
    expect(settings.get('activity_group')).toBe('item');
    await section('Autotracker');
    const grace = screen.getByLabelText('Keep it running for') as HTMLInputElement;
    expect(grace.value).toBe('10');
    fireEvent.change(grace, { target: { value: '300' } });
    expect(settings.get('tracker_grace_seconds')).toBe('14400');
    fireEvent.change(screen.getByLabelText('Only track after'), { target: { value: '-4' } });
    expect(settings.get('tracker_min_seconds')).toBe('0');
    fireEvent.click(screen.getByLabelText('Notify me about rules I haven’t written'));
    expect(settings.get('suggest_notify')).toBe('0');
    expect((screen.getByLabelText('Run a separate timer for each matching project, at the same time') as HTMLInputElement).disabled).toBe(true);
  });

  it('excludes an application on the second click within 5 s only', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { b } = mount();
    await section('Privacy & data');
    const chat = () => within(screen.getByText('Chat').closest('li')!);
    await waitFor(() => expect(chat().getByText('1.50 h recorded')).toBeTruthy());
    fireEvent.click(chat().getByLabelText('Exclude'));
    expect(chat().getByText(/Click Exclude again to confirm/)).toBeTruthy();
    expect(b.callsOf('activity_block_app')).toEqual([]);
    act(() => void vi.advanceTimersByTime(5_000));
    expect(chat().getByText('1.50 h recorded')).toBeTruthy();
    fireEvent.click(chat().getByLabelText('Exclude'));
    fireEvent.click(chat().getByLabelText('Exclude'));
    await waitFor(() => expect(b.callsOf('activity_block_app')).toEqual([{ appKey: 'org.chat', app: 'Chat', blocked: true }]));
    fireEvent.click(screen.getByRole('button', { name: 'Excluded' }));
    await waitFor(() => expect(screen.getByText('Chat')).toBeTruthy());
    expect(screen.getByText('Bank')).toBeTruthy();
  });

  it('says which screenshots could not be deleted', async () => {
    mount({ clearFails: 'Could not delete 2 screenshots: Permission denied' });
    await section('Privacy & data');
    fireEvent.click(await screen.findByRole('button', { name: 'Delete all screenshots' }));
    fireEvent.click(screen.getByRole('button', { name: 'Click again to delete every screenshot' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Could not delete 2 screenshots: Permission denied');
  });

  it('makes a rule in the dialog after the last one, trimmed, and keeps a failed save open with its reason', async () => {
    const { b, saved } = mount({ rules: [rule({ id: 'old', term: 'figma', project_id: 'P1', position: 4 })], saveFails: 'CHECK constraint failed' });
    await section('Autotracker');
    fireEvent.click(await screen.findByRole('button', { name: '+ Add tracking rule' }));
    const dialog = within(await screen.findByRole('dialog', { name: 'Tracking rule' }));
    expect(dialog.getByText('Add tracking rule')).toBeTruthy();
    const save = dialog.getByRole('button', { name: 'Save' }) as HTMLButtonElement;
    fireEvent.input(dialog.getByPlaceholderText('figma'), { target: { value: '   ' } });
    expect(save.disabled).toBe(true);
    fireEvent.click(await dialog.findByRole('button', { name: 'Pick an app or site to track' }));
    const picked = await dialog.findByRole('option', { name: 'docs.example' });
    expect(dialog.queryByRole('option', { name: /123/ })).toBeNull();
    fireEvent.click(picked);
    fireEvent.input(dialog.getByPlaceholderText('figma'), { target: { value: '  docs.example  ' } });
    expect(dialog.getByText(/^Pick a project/)).toBeTruthy();
    fireEvent.click(dialog.getByRole('button', { name: 'Track as project' }));
    fireEvent.click(await dialog.findByRole('option', { name: 'Website' }));
    fireEvent.click(save);
    expect((await dialog.findByRole('alert')).textContent).toBe('CHECK constraint failed');
    expect(screen.getByRole('dialog')).toBeTruthy();
    expect(b.callsOf('tracker_rule_save')[0].rule).toMatchObject({ term: 'docs.example', project_id: 'P1', position: 5 });
    expect(saved().length).toBe(1);
  });

  it('closes an open picker on Escape, then the dialog', async () => {
    mount();
    await section('Autotracker');
    fireEvent.click(await screen.findByRole('button', { name: '+ Add tracking rule' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Track as project' }));
    await screen.findByRole('option', { name: 'Website' });
    fireEvent.keyDown(document, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('option', { name: 'Website' })).toBeNull());
    expect(screen.getByRole('dialog')).toBeTruthy();
    fireEvent.keyDown(document, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });
});
