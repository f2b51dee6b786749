import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { FakeBridge } from '../native/testing/fakeBridge';
import { chooseTheme, platformOf, watchTheme } from './theme';

const root = document.documentElement;

beforeEach(() => {
  root.removeAttribute('data-theme');
  localStorage.clear();
});

afterEach(() => root.removeAttribute('data-theme'));

/** The one inline script of the page, run as the web view runs it before the first paint. */
function runPrePaint(storage: Pick<Storage, 'getItem'>) {
  const html = readFileSync(join(process.cwd(), 'index.html'), 'utf8');
  const inline = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
  expect(inline).toHaveLength(1);
  new Function('localStorage', 'document', inline[0])(storage, document);
}

describe('pre-paint script', () => {
  it.each([
    ['dark', 'dark'],
    ['light', 'light'],
    ['system', null],
    ['Dark', null],
    [null, null],
  ])('mirror %j paints with data-theme %j', (mirror, attribute) => {
    runPrePaint({ getItem: () => mirror });
    expect(root.getAttribute('data-theme')).toBe(attribute);
  });

  it('paints in the system theme when storage throws', () => {
    runPrePaint({
      getItem: () => {
        throw new Error('denied');
      },
    });
    expect(root.hasAttribute('data-theme')).toBe(false);
  });
});

describe('watchTheme', () => {
  it('lets the store win over the mirror and follows "theme-changed"', async () => {
    localStorage.setItem('theme', 'dark');
    runPrePaint(localStorage);
    expect(root.getAttribute('data-theme')).toBe('dark');
    const bridge = new FakeBridge().on('setting_get', () => 'light');
    await watchTheme(bridge);
    expect(root.getAttribute('data-theme')).toBe('light');
    expect(localStorage.getItem('theme')).toBe('light');
    bridge.deliver('theme-changed', 'dark');
    expect(root.getAttribute('data-theme')).toBe('dark');
    bridge.deliver('theme-changed', 'sepia');
    expect(root.hasAttribute('data-theme')).toBe(false);
  });

  it('reads a failed store as the system theme', async () => {
    root.setAttribute('data-theme', 'dark');
    await watchTheme(
      new FakeBridge().on('setting_get', () => {
        throw 'The local store is unavailable.';
      }),
    );
    expect(root.hasAttribute('data-theme')).toBe(false);
    expect(localStorage.getItem('theme')).toBe('system');
  });
});

describe('chooseTheme', () => {
  it('applies, mirrors, stores and announces the choice even when storing fails', async () => {
    const bridge = new FakeBridge().on('setting_set', () => {
      throw 'The local store is unavailable.';
    });
    await chooseTheme(bridge, 'system');
    expect(localStorage.getItem('theme')).toBe('system');
    await chooseTheme(bridge, 'dark');
    expect(root.getAttribute('data-theme')).toBe('dark');
    expect(bridge.callsOf('setting_set').at(-1)).toEqual({ key: 'theme', value: 'dark' });
    expect(bridge.sent.at(-1)).toEqual({ label: null, event: 'theme-changed', payload: 'dark' });
  });
});

it.each([
  ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit', 'mac'],
  ['Mozilla/5.0 (iPad; CPU OS 17_0)', 'mac'],
  ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'windows'],
  ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', 'linux'],
])('platformOf(%j) is %s', (ua, platform) => {
  expect(platformOf(ua)).toBe(platform);
});
