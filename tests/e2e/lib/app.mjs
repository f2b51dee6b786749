// Helpers for tests that drive the application's windows.
import { readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { waitFor } from './webdriver.mjs';

// Switches to the window whose page address ends with `page` (for example "index.html" or
// "index.html?window=notify") and waits until its page has loaded and its bridge exists. The first
// window of a run can take long on a busy machine, so the waits are generous.
const windowWaitMs = 60000;

export async function openWindow(driver, page) {
  const handle = await waitFor(async () => {
    for (const candidate of await driver.handles()) {
      await driver.switchTo(candidate);
      const href = await driver.execute('return location.href;');
      if (href.endsWith('/' + page)) return candidate;
    }
    return null;
  }, windowWaitMs, `the window of ${page}`);
  await waitFor(() => driver.execute("return document.readyState === 'complete' && !!window.nativeBridge;"), windowWaitMs, `${page} to load`);
  return handle;
}

// Invokes a command (or framework operation) through the page's bridge: {ok, value}.
export function invoke(driver, command, args = {}) {
  return driver.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.nativeBridge.invoke(arguments[0], arguments[1]).then(
       (value) => done({ ok: true, value: value === undefined ? null : value }),
       (error) => done({ ok: false, value: error }));`,
    [command, args],
  );
}

export function assert(condition, message) {
  if (!condition) throw new Error(message);
}

export function assertEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`);
}

// The first process of this sandbox that `matches` (given its /proc folder and status text):
// {proc, pid}. The sandbox's /proc is the machine's, so `proc` names it under /proc and `pid` is
// the number signals take in the sandbox.
function sandboxProcess(matches) {
  const sandbox = readlinkSync('/proc/self/ns/pid');
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const proc = `/proc/${entry}`;
    try {
      if (readlinkSync(`${proc}/ns/pid`) !== sandbox) continue;
      const status = readFileSync(`${proc}/status`, 'utf8');
      if (!matches(proc, status)) continue;
      const ids = /^NSpid:\s+(.*)$/m.exec(status)[1].trim().split(/\s+/);
      return { proc, pid: Number(ids.at(-1)) };
    } catch {
      /* gone meanwhile */
    }
  }
  return null;
}

// The application's process whose executable is `binary`.
export const applicationProcess = (binary) => sandboxProcess((proc) => readlinkSync(`${proc}/exe`) === binary);

// The running web process that the application process `app` (from applicationProcess) started.
export const webProcessOf = (app) =>
  sandboxProcess((proc, status) =>
    /^Name:\s+WebKitWebProces/m.test(status) && !/^State:\s+Z/m.test(status) &&
    `/proc/${/^PPid:\s+(\d+)$/m.exec(status)[1]}` === app.proc);

// Whether the process named by applicationProcess() has ended (a zombie has).
export function processEnded(app) {
  try {
    return /^State:\s+Z/m.test(readFileSync(`${app.proc}/status`, 'utf8'));
  } catch {
    return true;
  }
}
