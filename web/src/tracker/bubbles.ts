// What the application says in its own bubbles (idle prompt, autostart proposal, reminder, rule
// suggestions), the kinds they go out under, and the bubble commands with their failures ignored.
import type { Commands } from '../native/commands';
import type { Bubble, BubbleRequest } from '../native/types';
import { formatHours, spokenDuration } from '../util/duration';
import type { Suggestion } from './suggestions';

export const idleKind = 'idle';
export const autostartKind = 'autostart';
export const reminderKind = 'reminder';
export const suggestPrefix = 'suggest:';
export const reminderFadeMs = 10_000;

export function suggestKind(key: string): string {
  return suggestPrefix + key;
}

export function suggestKeyOf(kind: string): string | null {
  return kind.startsWith(suggestPrefix) ? kind.slice(suggestPrefix.length) : null;
}

export function idleBubble(idleSeconds: number): BubbleRequest {
  return {
    kind: idleKind,
    title: 'Still working?',
    body: `You have been idle for ${spokenDuration(idleSeconds)}.`,
    actions: [
      { id: 'keep', label: 'Keep the time' },
      { id: 'discard', label: 'Discard it' },
      { id: 'resume', label: 'Discard & resume' },
      { id: 'separate', label: 'Log it separately', primary: true },
    ],
  };
}

export function autostartBubble(projectName: string, term: string): BubbleRequest {
  return {
    kind: autostartKind,
    title: `Start tracking ${projectName}?`,
    body: `Matched your “${term.trim()}” tracking rule.`,
    actions: [
      { id: 'ignore', label: 'Ignore' },
      { id: 'start', label: 'Start', primary: true },
    ],
  };
}

export function reminderBubble(): BubbleRequest {
  return {
    kind: reminderKind,
    title: 'No timer is running',
    body: 'Start one to track what you are working on.',
    actions: [{ id: 'start', label: 'Start a timer', primary: true, target: 'timer' }],
    fadeMs: reminderFadeMs,
  };
}

export function suggestionBubble(s: Suggestion): BubbleRequest {
  return {
    kind: suggestKind(s.key),
    title: `Track ${s.label}?`,
    body: `${s.visits} times today, ${formatHours(s.seconds)} in all, and no tracking rule covers it.`,
    actions: [
      { id: 'notnow', label: 'Not now' },
      { id: 'never', label: 'Never' },
      { id: 'addrule', label: 'Add rule', primary: true, target: `rule:${s.term}` },
    ],
  };
}

export type BubbleCommands = Pick<Commands, 'postBubble' | 'notifications' | 'notifyAction' | 'notifyDismiss' | 'notifyResize'>;

const quiet = (p: Promise<unknown>) => p.then(
  () => undefined,
  () => undefined,
);

export const postBubble = (c: Pick<BubbleCommands, 'postBubble'>, bubble: BubbleRequest) => quiet(c.postBubble(bubble));
export const listBubbles = (c: Pick<BubbleCommands, 'notifications'>): Promise<Bubble[]> =>
  c.notifications().then(
    (list) => (Array.isArray(list) ? list : []),
    () => [],
  );
export const answerBubble = (c: Pick<BubbleCommands, 'notifyAction'>, id: string, action: string) =>
  quiet(c.notifyAction(id, action));
export const dismissBubble = (c: Pick<BubbleCommands, 'notifyDismiss'>, id: string) => quiet(c.notifyDismiss(id));
export const resizeBubbles = (c: Pick<BubbleCommands, 'notifyResize'>, height: number) => quiet(c.notifyResize(height));
