// The settings window's tabs, in the order the navigation shows them.

export const settingsTabs = [
  { id: 'general', label: 'General' },
  { id: 'shortcuts', label: 'Shortcuts' },
  { id: 'idle', label: 'Idle' },
  { id: 'tracking', label: 'Tracking' },
  { id: 'activity', label: 'Activity' },
  { id: 'reminders', label: 'Reminders' },
  { id: 'account', label: 'Account' },
] as const;

export type TabId = (typeof settingsTabs)[number]['id'];

export function isTabId(value: unknown): value is TabId {
  return settingsTabs.some((tab) => tab.id === value);
}

export function tabLabel(id: TabId): string {
  return settingsTabs.find((tab) => tab.id === id)!.label;
}
