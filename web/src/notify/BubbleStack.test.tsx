import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FakeBridge } from '../native/testing/fakeBridge';
import type { Bubble } from '../native/types';
import { BubbleStack } from './BubbleStack';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const settle = async () => {
  for (let i = 0; i < 5; i++) await act(async () => await Promise.resolve());
};

const bubble = (id: string, extra: Partial<Bubble> = {}): Bubble => ({
  id,
  kind: 'idle',
  title: `Title ${id}`,
  body: `Body ${id}`,
  actions: [],
  fadeMs: null,
  ...extra,
});

function start(initial: unknown = []) {
  const bridge = new FakeBridge()
    .on('notifications', () => initial)
    .on('notify_resize', () => null)
    .on('notify_dismiss', () => null)
    .on('notify_action', () => null);
  render(<BubbleStack bridge={bridge} />);
  return bridge;
}

describe('BubbleStack', () => {
  it('draws the list it reads and every list the shell sends, skipping bubbles without an id', async () => {
    const bridge = start([bubble('n0')]);
    await settle();
    expect(screen.getByText('Title n0')).toBeTruthy();
    act(() => bridge.deliver('notifications', [bubble('n1'), bubble('', { title: 'No id' })]));
    await settle();
    expect(screen.queryByText('Title n0')).toBeNull();
    expect(screen.getByText('Title n1')).toBeTruthy();
    expect(screen.queryByText('No id')).toBeNull();
    expect(bridge.callsOf('notify_resize').length).toBeGreaterThanOrEqual(2);
  });

  it('a failed read draws nothing until the next list', async () => {
    const bridge = new FakeBridge().on('notify_resize', () => null).on('notifications', () => {
      throw 'gone';
    });
    render(<BubbleStack bridge={bridge} />);
    await settle();
    expect(document.querySelectorAll('.bubble').length).toBe(0);
    act(() => bridge.deliver('notifications', [bubble('n3')]));
    await settle();
    expect(screen.getByText('Title n3')).toBeTruthy();
  });

  it('sends the chosen action and the dismiss with the bubble id; no actions draw no row', async () => {
    const actions = [
      { id: 'yes', label: 'Keep', primary: true, target: null },
      { id: 'no', label: 'Discard', primary: false, target: 'timer' },
    ];
    const bridge = start([bubble('n4', { actions }), bubble('n5', { kind: 'reminder' })]);
    await settle();
    const keep = screen.getByText('Keep');
    expect(keep.className).toBe('accent');
    fireEvent.click(screen.getByText('Discard'));
    expect(bridge.callsOf('notify_action')).toEqual([{ id: 'n4', action: 'no' }]);
    const dismiss = screen.getAllByLabelText('Dismiss');
    fireEvent.click(dismiss[1]);
    expect(bridge.callsOf('notify_dismiss')).toEqual([{ id: 'n5' }]);
    expect(document.querySelectorAll('.bubble-actions').length).toBe(1);
  });

  it('dismisses a fading bubble once its time ran out, and not one that left the list first', async () => {
    vi.useFakeTimers();
    const bridge = start([bubble('n6', { fadeMs: 10000 }), bubble('n7', { kind: 'reminder', fadeMs: 10000 })]);
    await settle();
    await act(async () => void (await vi.advanceTimersByTimeAsync(4000)));
    act(() => bridge.deliver('notifications', [bubble('n7', { kind: 'reminder', fadeMs: 10000 })]));
    await settle();
    await act(async () => void (await vi.advanceTimersByTimeAsync(6000)));
    expect(bridge.callsOf('notify_dismiss')).toEqual([{ id: 'n7' }]);
  });
});
