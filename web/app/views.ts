// Which view a window draws, decided once from the page address.

export type WindowLabel = 'main' | 'entry' | 'notify' | 'settings' | 'getstarted' | 'welcome' | 'update';

const labels: readonly WindowLabel[] = ['entry', 'notify', 'settings', 'getstarted', 'welcome', 'update'];

/** Windows without the popover class: framed windows with an opaque page. */
const framed: readonly WindowLabel[] = ['settings', 'getstarted', 'welcome', 'update'];

export function windowOf(search: string): WindowLabel {
  const value = new URLSearchParams(search).get('window');
  return labels.find((label) => label === value) ?? 'main';
}

export function hasPopoverClass(label: WindowLabel): boolean {
  return !framed.includes(label);
}
