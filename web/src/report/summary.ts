// The week view's "Summary": the report of the week holding `day`, drawn with the app's design
// tokens in the theme the calling window has pinned (none when it follows the system).
import type { Commands } from '../native/commands';
import tokens from '../styles/base.css?raw';
import { writeWeekReport } from './weekReport';

export function pinnedTheme(root: HTMLElement = document.documentElement): 'light' | 'dark' | null {
  const theme = root.getAttribute('data-theme');
  return theme === 'light' || theme === 'dark' ? theme : null;
}

export function writeWeekSummary(commands: Commands, day: string): Promise<void> {
  return writeWeekReport(commands, day, tokens, pinnedTheme());
}
