// A small client of the W3C WebDriver protocol as WebKitWebDriver speaks it.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class Driver {
  static async start() {
    const port = await freePort();
    const process = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { stdio: ['ignore', 'inherit', 'inherit'] });
    const driver = new Driver(process, `http://127.0.0.1:${port}`);
    for (let i = 0; i < 100; i++) {
      try {
        await driver.request('GET', '/status');
        return driver;
      } catch {
        await sleep(100);
      }
    }
    process.kill();
    throw new Error('WebKitWebDriver did not start');
  }

  constructor(process, base) {
    this.process = process;
    this.base = base;
    this.session = null;
  }

  async request(method, path, body) {
    const response = await fetch(this.base + path, {
      method,
      // A command that hangs fails the test in time to say which one it was.
      signal: AbortSignal.timeout(120000),
      headers: body ? { 'content-type': 'application/json' } : {},
      body: body ? JSON.stringify(body) : undefined,
    });
    const data = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${data.value?.error}: ${data.value?.message}`);
    return data.value;
  }

  // Starts the application under automation; its popover's page is the first browsing context.
  async launch(binary, args = []) {
    const value = await this.request('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } },
    });
    this.session = value.sessionId;
    return value;
  }

  command(method, path, body) {
    return this.request(method, `/session/${this.session}${path}`, body);
  }

  handles() {
    return this.command('GET', '/window/handles');
  }

  switchTo(handle) {
    return this.command('POST', '/window', { handle });
  }

  // Runs `script` (a function body) in the current window's page; `arguments` holds `args`.
  execute(script, args = []) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  // Like execute, with a callback as the last argument that ends the script.
  executeAsync(script, args = []) {
    return this.command('POST', '/execute/async', { script, args });
  }

  async quit() {
    if (this.session) await this.command('DELETE', '').catch(() => {});
    this.session = null;
    this.process.kill();
  }
}

// Polls `probe` until it answers a truthy value or `ms` pass.
export async function waitFor(probe, ms = 10000, what = 'the condition') {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await probe().catch(() => undefined);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}
