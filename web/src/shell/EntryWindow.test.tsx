import { act, cleanup, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FakeBridge } from '../native/testing/fakeBridge';
import { entryChannel, parsePayload } from './entryChannel';
import { EntryWindow, type EntryFormProps } from './EntryWindow';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const flush = () => act(() => new Promise((r) => setTimeout(r, 0)));

/** Moves the fake clock on, letting what falls due run. */
const advance = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });

/** Lets pending answers and effects settle while timers are fake. */
async function settle() {
  for (let i = 0; i < 5; i++) await act(async () => await Promise.resolve());
}

describe('entry-form protocol', () => {
  it('counts tokens, ignores other answers and fails with the answered error', async () => {
    const bridge = new FakeBridge();
    const channel = entryChannel(bridge);
    const input = { project_id: 'P', activity_id: null, notes: '', seconds: null };
    const first = channel.save(input);
    await flush();
    expect(bridge.sent).toEqual([{ label: 'main', event: 'entry:save', payload: { token: 1, input } }]);
    bridge.deliver('entry:saved', { token: 7, error: 'not mine' });
    bridge.deliver('entry:saved', { token: 1, error: null });
    await expect(first).resolves.toBeUndefined();
    expect(bridge.listenerCount('entry:saved')).toBe(0);

    const second = channel.save(input);
    await flush();
    expect(bridge.sent[1].payload).toMatchObject({ token: 2 });
    bridge.deliver('entry:saved', { token: 2, error: 'UNIQUE constraint failed: entries.user_id' });
    await expect(second).rejects.toThrow('UNIQUE constraint failed: entries.user_id');
  });

  it('fails with the sending error and removes its listener', async () => {
    const bridge = new FakeBridge();
    bridge.emitTo = async () => {
      throw 'window main not found';
    };
    await expect(entryChannel(bridge).save({ project_id: 'P', activity_id: null, notes: '', seconds: 60 })).rejects.toBe(
      'window main not found',
    );
    expect(bridge.listenerCount('entry:saved')).toBe(0);
  });

  it.each([
    ['{"day":"2026-12-21","isToday":true,"initial":null}', { day: '2026-12-21', isToday: true, initial: null }],
    ['{"day":"2026-12-20","isToday":false,"initial":{"seconds":60}}', { day: '2026-12-20', isToday: false, initial: { seconds: 60 } }],
    ['not json', null],
    ['"text"', null],
    [null, null],
  ])('parsePayload(%j)', (text, payload) => {
    expect(parsePayload(text)).toEqual(payload);
  });
});

function Form(props: EntryFormProps) {
  return (
    <div>
      <span data-testid="state">{`${props.closing ? 'closing' : 'open'} ${props.isToday} ${props.projects.length}/${props.inactiveProjects.length}`}</span>
      <button onClick={props.onClose}>close</button>
      <button onClick={() => void props.onSave({ project_id: 'p', activity_id: null, notes: '', seconds: null })}>save</button>
    </div>
  );
}

describe('EntryWindow', () => {
  it('draws once payload and projects are known, closes after 110 ms and reopens fresh', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    let payload: string | null = '{"day":"2026-12-21","isToday":true,"initial":null}';
    const bridge = new FakeBridge()
      .on('entry_form_payload', () => payload)
      .on('cache_get', ({ kind }) => {
        if (kind === 'inactive_project') throw 'The local store is unavailable.';
        return [{ id: 'p', label: 'P', sub: '' }];
      });
    render(<EntryWindow bridge={bridge} Form={Form} />);
    await settle();
    expect(screen.getByTestId('state').textContent).toBe('open true 1/0');

    act(() => screen.getByText('close').click());
    expect(screen.getByTestId('state').textContent).toMatch(/^closing/);
    await advance(100);
    expect(bridge.sent).toEqual([]);
    // An "entry:open" while closing draws a fresh form and cancels the close.
    payload = '{"day":"2026-12-20","isToday":false,"initial":{"seconds":60}}';
    act(() => bridge.deliver('entry:open'));
    await settle();
    expect(screen.getByTestId('state').textContent).toBe('open false 1/0');
    expect(bridge.sent).toEqual([]);

    act(() => screen.getByText('close').click());
    await advance(110);
    expect(bridge.sent).toEqual([{ label: 'main', event: 'entry:close', payload: null }]);
  });

  it('keeps the form it has when the payload is missing or broken', async () => {
    let payload: string | null = '{"day":"2026-12-21","isToday":true,"initial":null}';
    const bridge = new FakeBridge().on('entry_form_payload', () => payload).on('cache_get', () => []);
    render(<EntryWindow bridge={bridge} Form={Form} />);
    await flush();
    await flush();
    payload = '{broken';
    bridge.deliver('entry:open');
    await flush();
    expect(screen.getByTestId('state').textContent).toBe('open true 0/0');
  });

  // The form the popover asked for last must survive what its predecessor still had under way.
  it('keeps a fresh form open against the late close or save answer of the one it replaced', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    let answerPayload: (text: string | null) => void = () => undefined;
    let payload: string | Promise<string | null> = '{"day":"2026-12-21","isToday":true,"initial":null}';
    const bridge = new FakeBridge().on('entry_form_payload', () => payload).on('cache_get', () => []);
    const closes = () => bridge.sent.filter((m) => m.event === 'entry:close').length;
    const reopen = () => {
      payload = new Promise((r) => (answerPayload = r));
      act(() => bridge.deliver('entry:open'));
    };
    render(<EntryWindow bridge={bridge} Form={Form} />);
    await settle();

    // A save answered after the next form was drawn.
    act(() => screen.getByText('save').click());
    await settle();
    reopen();
    answerPayload('{"day":"2026-12-20","isToday":false,"initial":null}');
    await settle();
    act(() => bridge.deliver('entry:saved', { token: 1, error: null }));
    await advance(200);
    expect(screen.getByTestId('state').textContent).toBe('open false 0/0');
    expect(closes()).toBe(0);

    // Closes the form, and asks for the next one just before the close falls due.
    const closeWhileReadingNext = async () => {
      act(() => screen.getByText('close').click());
      await advance(100);
      reopen();
      await advance(50);
    };

    // A close falling due while the next payload is still being read waits for it...
    await closeWhileReadingNext();
    expect(closes()).toBe(0);
    answerPayload('{"day":"2026-12-19","isToday":false,"initial":null}');
    await settle();
    await advance(200);
    expect(screen.getByTestId('state').textContent).toBe('open false 0/0');
    expect(closes()).toBe(0);

    // ...and still goes out when that read brings no form.
    await closeWhileReadingNext();
    answerPayload(null);
    await settle();
    expect(closes()).toBe(1);
  });
});
