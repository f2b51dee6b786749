// The Tracking and Activity tabs of the settings window.
import type { NativeBridge } from '../../native/bridge';

/** A rule dialog the shell asked for ("settings-goto"): term '' opens a new empty rule; seq grows with every request. */
export interface RuleRequest {
  term: string;
  seq: number;
}

// Props: bridge, the page's bridge; host, which tab this fills; ruleRequest, a rule dialog to open or null; onRuleTaken, called once it is open.
export interface TrackingTabProps {
  bridge: NativeBridge;
  host: 'tracking' | 'activity';
  ruleRequest: RuleRequest | null;
  onRuleTaken(): void;
}

export function TrackingTab(_props: TrackingTabProps) {
  return <div class="settings-form" />;
}
