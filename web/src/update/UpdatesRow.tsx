// The Updates row of the settings window's General tab.
import type { NativeBridge } from '../native/bridge';

// Props: bridge, the page's bridge; reloads, a count that grows each time the window reloads its values (focus, session change).
export interface UpdatesRowProps {
  bridge: NativeBridge;
  reloads: number;
}

export function UpdatesRow(_props: UpdatesRowProps) {
  return null;
}
