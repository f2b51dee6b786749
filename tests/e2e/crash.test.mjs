// Crash reports end to end against the loopback service: every run opens one session; a native
// crash (kill -SEGV) leaves a private crash file that the next start sends as one report, with the
// crashed session closed; an uncaught error in a web view is forwarded, scrubbed of secrets; a
// web process that crashes is replaced and its pages load again.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { startFakeService } from '../fake-service/server.mjs';
import { parseEnvelope } from '../fake-service/releases.mjs';
import { applicationProcess, assert, assertEqual, openWindow, processEnded, webProcessOf } from './lib/app.mjs';
import { waitFor } from './lib/webdriver.mjs';

export const args = ['--automation'];

const service = await startFakeService({ port: Number(new URL(process.env.TT_E2E_SERVICE_ORIGIN).port) });
process.on('exit', () => service.server.close());
const { releases } = service;

const release = 'tovarin-time@1.0.45';
const dataDir = () => join(process.env.HOME, '.local/share/ai.morvik.tovarin.time');
const crashFile = () => join(dataDir(), 'crash-report.txt');
const items = (type) => releases.reports.flatMap((r) => r.envelope.items.filter((i) => i.type === type).map((i) => ({ ...i, report: r })));
const events = (level) => items('event').filter((i) => i.payload.level === level);

// Every report is a well-formed envelope addressed with the configured endpoint.
function assertEnvelopes() {
  for (const { raw, envelope } of releases.reports) {
    assert(parseEnvelope(raw), `an envelope: ${raw}`);
    assert(/^http:\/\/[0-9a-f]{32}@127\.0\.0\.1:\d+\/\d+$/.test(envelope.header.dsn), `dsn: ${envelope.header.dsn}`);
    assert(!/Bearer [A-Za-z0-9]|access_token=[^[]|code_verifier=[^[]|\/shots\//.test(raw), `no secrets: ${raw}`);
  }
}

export const tests = [
  {
    name: 'a run opens one session, and kill -SEGV leaves a private crash file',
    async run({ driver }) {
      await openWindow(driver, 'index.html');
      await waitFor(async () => items('session').some((s) => s.payload.init && s.payload.status === 'ok'), 20000, 'the session');
      const [session] = items('session');
      assertEqual([session.payload.attrs.release, session.payload.attrs.environment], [release, 'production'], 'session attributes');
      // A second launch hands over and ends: it opens no session of its own.
      const second = spawnSync(process.env.TT_E2E_BINARY, [], { env: process.env, timeout: 20000, encoding: 'utf8' });
      assertEqual(second.status, 0, `second launch status (${second.stderr})`);
      await new Promise((resolve) => setTimeout(resolve, 1000));
      assertEqual(items('session').length, 1, 'sessions after a second launch');
      const app = applicationProcess(process.env.TT_E2E_BINARY);
      assert(app, 'the application process');
      process.kill(app.pid, 'SIGSEGV');
      await waitFor(async () => processEnded(app), 10000, 'the crash');
      assert(existsSync(crashFile()), 'the crash file');
      assertEqual(statSync(crashFile()).mode & 0o777, 0o600, 'crash file mode');
      assertEqual(statSync(dataDir()).mode & 0o777, 0o700, 'data folder mode');
      assertEqual(events('fatal').length, 0, 'nothing sent from inside the crash');
    },
  },
  {
    name: 'the next start sends the crash once, with its release, environment and session',
    async run({ driver }) {
      await openWindow(driver, 'index.html');
      await waitFor(async () => events('fatal').length > 0 && !existsSync(crashFile()), 20000, 'the crash report');
      const [crash] = events('fatal');
      assertEqual(events('fatal').length, 1, 'one report');
      assertEqual([crash.payload.release, crash.payload.environment, crash.payload.platform], [release, 'production', 'native'], 'event');
      const exception = crash.payload.exception.values[0];
      assertEqual([exception.type, exception.mechanism.handled], ['SIGSEGV', false], 'exception');
      assert(exception.stacktrace.frames.length > 0, 'frames');
      const closed = crash.report.envelope.items.find((i) => i.type === 'session');
      assertEqual(closed.payload.status, 'crashed', 'the crashed run’s session');
      assertEqual(crash.report.envelope.header.event_id, crash.payload.event_id, 'envelope names its event');
      assertEnvelopes();
    },
  },
  {
    name: 'an uncaught error in a web view reaches the service without its secrets',
    async run({ driver }) {
      await openWindow(driver, 'index.html');
      await driver.execute(
        "setTimeout(() => { throw new Error('e2e boom at http://127.0.0.1/cb?code=secretcode&state=s1 Bearer abc.def'); }, 0);",
      );
      await waitFor(async () => events('error').length > 0, 20000, 'the forwarded error');
      const [forwarded] = events('error');
      assertEqual([forwarded.payload.platform, forwarded.payload.release, forwarded.payload.environment], ['javascript', release, 'production'], 'event');
      const value = forwarded.payload.exception.values[0].value;
      assert(value.includes('e2e boom') && value.includes('code=[Filtered]') && value.includes('Bearer [Filtered]'), value);
      assert(!JSON.stringify(forwarded.payload).includes('secretcode'), 'no code');
      assertEnvelopes();
    },
  },
  {
    // Automation ends with its page's process, so this run is the application on its own.
    name: 'a quit ends a driven run without a crash; a crashed web process is replaced and the pages load again',
    async run() {
      const driven = applicationProcess(process.env.TT_E2E_BINARY);
      process.kill(driven.pid, 'SIGTERM');
      await waitFor(async () => processEnded(driven), 10000, 'the automated run to end');
      assert(!existsSync(crashFile()), 'a quit is no crash');
      const child = spawn(process.env.TT_E2E_BINARY, [], {
        env: { ...process.env, TT_LOAD_REPORT_FD: '3' },
        stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
      });
      let stderr = '';
      let loads = '';
      child.stderr.on('data', (chunk) => (stderr += chunk));
      child.stdio[3].on('data', (chunk) => (loads += chunk));
      const mainLoads = () => loads.split('\n').filter((label) => label === 'main').length;
      try {
        await waitFor(async () => mainLoads() === 1, 30000, 'the popover page');
        const app = applicationProcess(process.env.TT_E2E_BINARY);
        const web = webProcessOf(app);
        assert(web, 'the web process');
        process.kill(web.pid, 'SIGKILL');
        await waitFor(async () => mainLoads() === 2, 30000, `the popover page loaded again (${stderr})`);
        assert(stderr.includes('window main: its web process crashed; loading the page again'), stderr);
        const replaced = webProcessOf(app);
        assert(replaced && replaced.proc !== web.proc, 'a new web process');
        assert(!processEnded(app), 'the application runs on');
      } finally {
        child.kill('SIGTERM');
      }
    },
  },
];
