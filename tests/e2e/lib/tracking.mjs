// Activity for the autotracker's tests: settings and rules stored through the popover's page,
// windows of other programs brought to the front under openbox, and activity rows written
// straight into the store.
import { spawn, spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { assert, assertEqual, invoke, openWindow } from './app.mjs';
import { click, screenshot, useTheme } from './ui.mjs';
import { waitFor } from './webdriver.mjs';

export const samplerSeconds = 5;

// The window manager the sampler needs to know the front window; ends with the test process.
export function startWindowManager() {
  const wm = spawn('openbox', ['--sm-disable'], { stdio: 'ignore' });
  process.on('exit', () => wm.kill());
}

// Stores the settings and has the popover read its snapshot again.
export async function useSettings(driver, settings) {
  await openWindow(driver, 'index.html');
  for (const [key, value] of Object.entries(settings)) {
    assertEqual((await invoke(driver, 'setting_set', { key, value })).ok, true, `setting ${key}`);
  }
  assertEqual((await invoke(driver, 'fw:event.emit', { event: 'session-changed', payload: null })).ok, true, 'session-changed');
}

export async function saveRule(driver, rule) {
  const full = {
    match_mode: 'phrase',
    activity_id: null,
    task_id: null,
    ticket_id: null,
    description: '',
    when_running: 1,
    auto_start: 1,
    enabled: 1,
    ...rule,
  };
  const saved = await invoke(driver, 'tracker_rule_save', { rule: full });
  assert(saved.ok, `tracker_rule_save: ${JSON.stringify(saved)}`);
}

const xdotool = (...args) => spawnSync('xdotool', args, { encoding: 'utf8', timeout: 20000 });

const shown = new Set();

// Closes every window `front` opened, so the next launch finds none in front.
export function closeWindows() {
  for (const child of shown) child.kill();
  shown.clear();
}
process.on('exit', closeWindows);

// A test that closes its windows however it ends.
export const closingWindows = (run) => async (context) => {
  try {
    await run(context);
  } finally {
    closeWindows();
  }
};

// A small X window titled `title` (an xmessage), brought to the front; answers when it is active,
// in Unix seconds.
export async function front(title) {
  const child = spawn('xmessage', ['-title', title, title], { stdio: 'ignore' });
  shown.add(child);
  const id = await waitFor(async () => xdotool('search', '--name', `^${title}$`).stdout.trim().split('\n')[0] || null, 20000, `the window “${title}”`);
  await waitFor(async () => {
    xdotool('windowactivate', '--sync', id);
    return xdotool('getactivewindow').stdout.trim() === id;
  }, 20000, `the window “${title}” in front`);
  return Date.now() / 1000;
}

// Moves the pointer: the X server counts it as input.
export const touch = () => xdotool('mousemove', String(10 + Math.floor(Math.random() * 100)), '10');

// Writes activity rows into the store the running application uses.
export function insertActivity(home, rows) {
  const store = join(home, '.local', 'share', 'ai.morvik.tovarin.time', 'time.sqlite');
  const values = rows
    .map((r) => `('${r.app_key}', '${r.app}', '${r.title ?? ''}', '', 0, 0, ${r.started_at}, ${r.ended_at})`)
    .join(', ');
  const result = spawnSync('sqlite3', [store, `INSERT INTO activity (app_key, app, title, url, keys, clicks, started_at, ended_at) VALUES ${values};`], {
    encoding: 'utf8',
  });
  assertEqual(result.status, 0, `sqlite3: ${result.stderr}`);
}

// The shown bubble of a kind, as the shell lists it.
export async function bubbleOf(driver, kind, ms = 30000) {
  await openWindow(driver, 'index.html');
  return waitFor(async () => ((await invoke(driver, 'notifications')).value ?? []).find((b) => b.kind === kind) ?? null, ms, `the ${kind} bubble`);
}

// The bubble window in the light and the dark theme.
export async function shootBubbles(driver, name) {
  await openWindow(driver, 'index.html?window=notify');
  for (const theme of ['light', 'dark']) {
    await useTheme(driver, theme);
    await screenshot(driver, `${name}-${theme}.png`);
  }
}

// Answers a bubble as a person does: its button in the bubble window.
export async function answerBubble(driver, title, label) {
  await openWindow(driver, 'index.html?window=notify');
  await click(driver, `section[aria-label="${title}"] .bubble-actions button`, label, `“${label}” of “${title}”`);
}
