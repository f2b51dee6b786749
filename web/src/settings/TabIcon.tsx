// Line icons of the settings tabs, drawn in the current text colour.
import type { TabId } from './tabs';

const paths: Record<TabId, string> = {
  general: 'M10 6.5a3.5 3.5 0 1 0 0 7a3.5 3.5 0 1 0 0-7M10 1.5v3M10 15.5v3M1.5 10h3M15.5 10h3M4 4l2.1 2.1M13.9 13.9L16 16M4 16l2.1-2.1M13.9 6.1L16 4',
  shortcuts: 'M2 5.5h16v9H2zM5 8.5h1M8 8.5h1M11 8.5h1M14 8.5h1M6 11.5h8',
  idle: 'M16 12.5A7 7 0 0 1 7.5 4a7 7 0 1 0 8.5 8.5z',
  tracking: 'M10 2.5a7.5 7.5 0 1 0 0 15a7.5 7.5 0 1 0 0-15M10 6a4 4 0 1 0 0 8a4 4 0 1 0 0-8M10 9.2a.8.8 0 1 0 0 1.6a.8.8 0 1 0 0-1.6',
  activity: 'M2 10h3.5l2-5l3 10l2-5H18',
  reminders: 'M5 14V9a5 5 0 0 1 10 0v5l1.5 1.5h-13zM8.5 17.5h3',
  account: 'M10 3a3.5 3.5 0 1 0 0 7a3.5 3.5 0 1 0 0-7M3.5 17.5a6.5 6.5 0 0 1 13 0',
};

export function TabIcon({ id }: { id: TabId }) {
  return (
    <svg class="settings-tab-icon" viewBox="0 0 20 20" width="20" height="20" aria-hidden="true">
      <path d={paths[id]} fill="none" stroke="currentColor" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round" />
    </svg>
  );
}
