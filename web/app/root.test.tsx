import { afterEach, describe, expect, it } from 'vitest';
import { FakeBridge } from '../src/native/testing/fakeBridge';
import { installPageBehaviour } from './behaviour';
import { fatalId, showFatal } from './fatal';
import { hasPopoverClass, windowOf } from './views';
import { render } from 'preact';
import { RenderGuard, installFatalHandlers, startPage } from './root';

afterEach(() => {
  document.getElementById(fatalId)?.remove();
  document.body.className = '';
});

describe('window views', () => {
  it.each([
    ['', 'main', true],
    ['?window=entry', 'entry', true],
    ['?window=notify', 'notify', true],
    ['?window=settings', 'settings', false],
    ['?window=getstarted', 'getstarted', false],
    ['?window=welcome', 'welcome', false],
    ['?window=update', 'update', false],
    ['?window=bogus', 'main', true],
    ['?window=Settings', 'main', true],
    ['?window=main', 'main', true],
  ])('%j draws %s (popover class %s)', (search, label, popover) => {
    const chosen = windowOf(search);
    expect(chosen).toBe(label);
    expect(hasPopoverClass(chosen)).toBe(popover);
  });
});

describe('fatal overlay', () => {
  it('shows the first failure only, as text, and stores it in "last_fatal"', async () => {
    const bridge = new FakeBridge().on('setting_set', () => null);
    const error = new TypeError('<img src=x onerror=alert(1)> broke');
    showFatal(bridge, 'An error was thrown.', error);
    showFatal(bridge, 'A promise was rejected and nothing caught it.', 'second');
    const overlays = document.querySelectorAll(`#${fatalId}`);
    expect(overlays).toHaveLength(1);
    const text = overlays[0].textContent!;
    expect(text.startsWith('Tovarin Time could not draw this window.\n\nAn error was thrown.\n\nTypeError: <img')).toBe(true);
    expect(overlays[0].querySelector('img')).toBeNull();
    expect(bridge.callsOf('setting_set')).toEqual([{ key: 'last_fatal', value: text }]);
  });

  it('still draws when storing the report fails', () => {
    const bridge = new FakeBridge().on('setting_set', () => {
      throw 'The local store is unavailable.';
    });
    showFatal(bridge, 'An error was thrown.', 42);
    expect(document.getElementById(fatalId)?.textContent).toContain('\n\n42');
  });
});

describe('page behaviour', () => {
  installPageBehaviour(window);

  it.each([
    ['r', { ctrlKey: true }, true],
    ['R', { metaKey: true }, true],
    ['r', {}, false],
    ['s', { ctrlKey: true }, false],
  ])('cancels reload: %s %j → %s', (key, mods, cancelled) => {
    const event = new KeyboardEvent('keydown', { key, ...mods, cancelable: true, bubbles: true });
    document.body.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(cancelled);
  });

  it('cancels the context menu', () => {
    const event = new MouseEvent('contextmenu', { cancelable: true, bubbles: true });
    document.body.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });
});

describe('start-up', () => {
  it('marks popover windows and applies the stored theme', async () => {
    document.body.innerHTML = '<div id="root"></div>';
    const bridge = new FakeBridge().on('setting_get', () => 'dark').on('setting_set', () => null);
    startPage(window, bridge);
    expect(document.body.classList.contains('window--popover')).toBe(true);
    await new Promise((r) => setTimeout(r, 0));
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');
    expect(document.querySelector('#root main.app')).not.toBeNull();
    document.documentElement.removeAttribute('data-theme');
  });
});

describe('fatal handlers', () => {
  it('report a view that throws while drawing with the component stack', () => {
    const bridge = new FakeBridge().on('setting_set', () => null);
    const Broken = (): null => {
      throw new Error('bad view');
    };
    const host = document.createElement('div');
    render(
      <RenderGuard bridge={bridge}>
        <Broken />
      </RenderGuard>,
      host,
    );
    const text = document.getElementById(fatalId)!.textContent!;
    expect(text).toMatch(/^Tovarin Time could not draw this window.\n\nComponent stack:/);
    expect(text).toContain('Error: bad view');
  });

  it('report an unhandled rejection with its reason', () => {
    const bridge = new FakeBridge().on('setting_set', () => null);
    const target = new EventTarget() as unknown as Window;
    installFatalHandlers(bridge, target);
    const event = Object.assign(new Event('unhandledrejection'), { reason: 'Not signed in.' });
    target.dispatchEvent(event);
    expect(document.getElementById(fatalId)!.textContent).toBe(
      'Tovarin Time could not draw this window.\n\nA promise was rejected and nothing caught it.\n\nNot signed in.',
    );
  });
});
