// A loopback stand-in for the remote time-tracking service: the REST interface the web interface
// uses, the sign-in endpoints the native side uses, and fault injection driven by tests.
// Node only, no dependencies. See README.md for the choices it makes.
import { createHash, randomBytes } from 'node:crypto';
import { createServer } from 'node:http';
import { pathToFileURL } from 'node:url';
import { Releases } from './releases.mjs';
import { readState, writeState } from './state-file.mjs';

export const clientId = 'tovarin-desktop';
export const registeredPorts = [47821, 47822, 47823, 47824];
export const maxBodyBytes = 1024 * 1024;
const corsHeaders = {
  'access-control-allow-origin': '*',
  'access-control-allow-methods': 'GET, POST, PATCH, DELETE, OPTIONS',
  'access-control-allow-headers': 'authorization, content-type, idempotency-key',
  'access-control-max-age': '600',
};

export function defaultPicker() {
  return {
    projects: [
      { id: 'P1', name: 'Website', company: 'Acme' },
      { id: 'P2', name: 'Mobile app', company: 'Acme' },
      { id: 'P3', name: 'Internal', company: null },
    ],
    inactive_projects: [{ id: 'P9', name: 'Old site', company: 'Acme' }],
    activities: [
      { id: 'A1', name: 'Design', code: 'DES' },
      { id: 'A2', name: 'Development', code: 'DEV' },
    ],
    activities_by_project: {
      P1: [
        { id: 'A1', name: 'Design' },
        { id: 'A2', name: 'Development' },
      ],
      P2: [{ id: 'A2', name: 'Development' }],
    },
    tasks: [{ id: 'T1', title: 'Landing page', number: 12 }],
    tickets: [{ id: 'K1', subject: 'Login fails', number: 7 }],
    parallel_timers: false,
  };
}

const pad = (n) => String(n).padStart(2, '0');
const localDay = (seconds) => {
  const d = new Date(seconds * 1000);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
};
const token = () => randomBytes(24).toString('base64url');
const base64url = (buffer) => Buffer.from(buffer).toString('base64url');

class HttpError extends Error {
  constructor(status, detail, type) {
    super(detail);
    this.status = status;
    this.type = type;
  }
}

/**
 * Starts the service on 127.0.0.1. Options: port (0 picks a free one), clock (Unix seconds),
 * today (the service's day), pageSize (largest page of the changes call), tokenLifetime (seconds),
 * rotateRefreshTokens (true), stateFile (where the account, tokens, entries and update times
 * last across restarts; in memory without one).
 */
export async function startFakeService(options = {}) {
  const service = new FakeService(options);
  await service.listen(options.port ?? 0, options.host ?? '127.0.0.1');
  return service;
}

export class FakeService {
  constructor(options = {}) {
    this.clock = options.clock ?? (() => Math.floor(Date.now() / 1000));
    this.today = options.today ?? (() => localDay(this.clock()));
    this.pageSize = options.pageSize ?? 100;
    this.tokenLifetime = options.tokenLifetime ?? 3600;
    this.rotateRefreshTokens = options.rotateRefreshTokens ?? true;
    this.stateFile = options.stateFile ?? null;
    this.sockets = new Set();
    this.reset();
    if (this.stateFile) this.restore(readState(this.stateFile));
    this.server = createServer((req, res) => void this.handle(req, res));
    this.server.on('connection', (socket) => {
      this.sockets.add(socket);
      socket.on('close', () => this.sockets.delete(socket));
    });
  }

  /** Forgets every entry, token, key, fault and recorded request. */
  reset() {
    this.user = { id: 'U1', name: 'Ada Example', email: 'ada@example.test' };
    this.entries = new Map();
    this.idempotency = new Map();
    this.inflight = new Map();
    this.picker = defaultPicker();
    this.hiddenActivities = new Map();
    this.faults = [];
    this.requests = [];
    this.codes = new Map();
    this.accessTokens = new Map();
    this.refreshTokens = new Set();
    this.down = false;
    this.denySignIn = false;
    this.lastStamp = 0;
    this.nextEntry = 1;
    this.releases = new Releases();
  }

  /** What outlasts a restart: the account, live tokens, entries, idempotency answers, counters. */
  lasting() {
    const now = this.clock();
    return {
      user: this.user,
      entries: this.list(),
      idempotency: [...this.idempotency],
      accessTokens: [...this.accessTokens].filter(([, grant]) => grant.expiresAt > now),
      refreshTokens: [...this.refreshTokens],
      lastStamp: this.lastStamp,
      nextEntry: this.nextEntry,
    };
  }

  restore(saved) {
    if (!saved) return;
    this.user = saved.user;
    this.entries = new Map(saved.entries.map((e) => [e.id, e]));
    this.idempotency = new Map(saved.idempotency);
    this.accessTokens = new Map(saved.accessTokens);
    this.refreshTokens = new Set(saved.refreshTokens);
    this.lastStamp = saved.lastStamp;
    this.nextEntry = saved.nextEntry;
  }

  /** Writes the lasting state before a changing call is answered, so no answer outruns it. */
  persist(method) {
    if (this.stateFile && method !== 'GET') writeState(this.stateFile, this.lasting());
  }

  listen(port, host) {
    return new Promise((resolve, reject) => {
      this.server.once('error', reject);
      this.server.listen(port, host, () => {
        const address = this.server.address();
        this.port = address.port;
        this.origin = `http://${host}:${address.port}`;
        resolve();
      });
    });
  }

  close() {
    for (const socket of this.sockets) socket.destroy();
    return new Promise((resolve) => this.server.close(() => resolve()));
  }

  /** Adds a fault rule: {method, path (prefix), times (1), action, status, detail, type, delayMs, body}. */
  addFault(rule) {
    this.faults.push({ times: 1, ...rule });
  }

  clearFaults() {
    this.faults = [];
  }

  /** Refuses every connection at once while down, as an unreachable host would. */
  setDown(down) {
    this.down = down;
    if (down) for (const socket of this.sockets) socket.destroy();
  }

  /** An access token for tests that do not go through the browser sign-in. */
  grant(refreshToken = token()) {
    const accessToken = token();
    this.accessTokens.set(accessToken, { expiresAt: this.clock() + this.tokenLifetime, refreshToken });
    this.refreshTokens.add(refreshToken);
    return { access_token: accessToken, refresh_token: refreshToken, expires_in: this.tokenLifetime };
  }

  /** Entries of the user in server form, deleted ones included. */
  list() {
    return [...this.entries.values()].map((e) => ({ ...e }));
  }

  stamp() {
    this.lastStamp = Math.max(this.clock(), this.lastStamp + 1);
    return this.lastStamp;
  }

  takeFault(method, path) {
    const index = this.faults.findIndex(
      (f) => (!f.method || f.method === method) && (!f.path || path.startsWith(f.path)) && f.times !== 0,
    );
    if (index < 0) return null;
    const fault = this.faults[index];
    if (fault.times > 0) fault.times -= 1;
    if (fault.times === 0) this.faults.splice(index, 1);
    return fault;
  }

  async handle(req, res) {
    if (this.down) {
      req.socket.destroy();
      return;
    }
    const url = new URL(req.url, 'http://service.test');
    if (req.method === 'OPTIONS') {
      res.writeHead(204, corsHeaders).end();
      return;
    }
    let raw;
    try {
      raw = await readBody(req);
    } catch (error) {
      this.answer(res, error.status ?? 400, problem(error.status ?? 400, error.message, undefined, this.origin));
      return;
    }
    const record = {
      method: req.method,
      path: url.pathname,
      query: url.search,
      authorization: req.headers.authorization ?? null,
      idempotencyKey: req.headers['idempotency-key'] ?? null,
      contentType: req.headers['content-type'] ?? null,
      body: raw,
    };
    if (!url.pathname.startsWith('/__fake/')) this.requests.push(record);
    const replay = await this.replayed(req, res, url, record);
    if (replay === true) return;
    try {
      await this.carryOut(req, res, url, raw, record);
    } finally {
      replay?.();
    }
  }

  async carryOut(req, res, url, raw, record) {
    const fault = url.pathname.startsWith('/__fake/') ? null : this.takeFault(req.method, url.pathname);
    if (fault?.action === 'delay') await new Promise((r) => setTimeout(r, fault.delayMs ?? 1000));
    if (fault?.action === 'hang') return; // never answered; the client's time limit ends it
    if (fault?.action === 'drop') {
      req.socket.destroy();
      return;
    }
    if (fault?.action === 'status') {
      const body = fault.body ?? problem(fault.status, fault.detail ?? 'Injected refusal.', fault.type, this.origin);
      this.answer(res, fault.status, body);
      return;
    }
    if (fault?.action === 'body') {
      res.writeHead(fault.status ?? 200, { ...corsHeaders, 'content-type': fault.contentType ?? 'application/json' });
      res.end(fault.body);
      return;
    }
    let status;
    let body;
    try {
      [status, body] = this.route(req.method, url, raw, record);
    } catch (error) {
      if (!(error instanceof HttpError)) throw error;
      [status, body] = [error.status, problem(error.status, error.message, error.type, this.origin)];
    }
    this.persist(req.method);
    if (fault?.action === 'drop-after') {
      req.socket.destroy();
      return;
    }
    this.answer(res, status, body);
  }

  /**
   * A creating call with a key: one that is still being carried out is waited for, and a key
   * already carried out is answered from memory before any fault rule is looked at. Answers true
   * when it answered, else the function that ends this call's hold on the key (or null).
   */
  async replayed(req, res, url, record) {
    const key = record.idempotencyKey;
    const creating = req.method === 'POST' && ['/api/v1/time/entries', '/api/v1/time/timer/start'].includes(url.pathname);
    if (!creating || !key) return null;
    while (this.inflight.has(key)) await this.inflight.get(key);
    if (this.idempotency.has(key)) {
      try {
        this.authorise(record.authorization);
      } catch (error) {
        this.answer(res, error.status, problem(error.status, error.message, undefined, this.origin));
        return true;
      }
      const [status, body] = this.idempotency.get(key);
      this.answer(res, status, body);
      return true;
    }
    let release;
    this.inflight.set(key, new Promise((resolve) => (release = resolve)));
    return () => {
      this.inflight.delete(key);
      release();
    };
  }

  answer(res, status, body) {
    if (status === 204 || body === null) {
      res.writeHead(status, corsHeaders).end();
      return;
    }
    if (typeof body === 'object' && body.__redirect) {
      res.writeHead(302, { ...corsHeaders, location: body.__redirect }).end();
      return;
    }
    if (typeof body === 'object' && body.__send) return void body.__send(res);
    if (typeof body === 'object' && body.__html) {
      res.writeHead(status, { ...corsHeaders, 'content-type': 'text/html; charset=utf-8' }).end(body.__html);
      return;
    }
    const type = status >= 400 ? 'application/problem+json' : 'application/json';
    res.writeHead(status, { ...corsHeaders, 'content-type': type }).end(JSON.stringify(body));
  }

  route(method, url, raw, record) {
    const path = url.pathname;
    if (path.startsWith('/__fake/')) return this.control(method, path, raw);
    if (path.startsWith('/api/auth/oauth2/')) return this.auth(method, path, url, raw, record);
    if (path === '/docs/desktop' || path === '/download') {
      return [200, { __html: `<!doctype html><title>Tovarin Time</title><h1>${path}</h1>` }];
    }
    const release = this.releases.route(method, url, raw, record);
    if (release) return release;
    if (!path.startsWith('/api/v1/time/')) throw new HttpError(404, 'Not found.');
    this.authorise(record.authorization);
    const rest = path.slice('/api/v1/time'.length);
    const json = () => parseJson(raw);
    const key = record.idempotencyKey;
    let match;
    if (method === 'GET' && rest === '/picker') return [200, this.picker];
    if (method === 'GET' && (match = /^\/projects\/([^/]+)\/activities$/.exec(rest))) return this.projectActivities(match[1]);
    if (method === 'GET' && rest === '/timer') {
      const running = this.list().filter((e) => !e.deleted && e.started_at !== null && e.ended_at === null);
      return [200, { entries: running, entry: running.find((e) => !e.parallel) ?? running[0] ?? null }];
    }
    if (method === 'POST' && rest === '/timer/start') return this.once(key, () => this.create(json(), true));
    if (method === 'POST' && rest === '/timer/stop') return this.stop(json());
    if (method === 'GET' && rest === '/entries') return this.changes(url.searchParams);
    if (method === 'POST' && rest === '/entries') return this.once(key, () => this.create(json(), false));
    if (method === 'POST' && (match = /^\/entries\/([^/]+)\/restart$/.exec(rest))) return this.restart(match[1]);
    if (method === 'PATCH' && (match = /^\/entries\/([^/]+)$/.exec(rest))) return this.patch(match[1], json());
    if (method === 'DELETE' && (match = /^\/entries\/([^/]+)$/.exec(rest))) return this.remove(match[1]);
    throw new HttpError(404, 'Not found.');
  }

  authorise(header) {
    const bearer = /^Bearer (\S+)$/.exec(header ?? '');
    const grant = bearer && this.accessTokens.get(bearer[1]);
    if (!grant || grant.expiresAt <= this.clock()) throw new HttpError(401, 'The access token is missing, expired or revoked.');
  }

  /**
   * Runs a creating call once per idempotency key, across both creating calls (the key is the
   * entry's id); a repeated key answers the first success.
   */
  once(key, run) {
    if (key && this.idempotency.has(key)) return this.idempotency.get(key);
    const answer = run();
    if (key && answer[0] >= 200 && answer[0] < 300) this.idempotency.set(key, answer);
    return answer;
  }

  validated(payload) {
    if (typeof payload !== 'object' || payload === null || Array.isArray(payload)) {
      throw new HttpError(422, 'The entry must be a JSON object.');
    }
    if (typeof payload.project_id !== 'string' || payload.project_id === '') throw new HttpError(422, 'Pick a project for this entry.');
    const known = [...this.picker.projects, ...this.picker.inactive_projects].some((p) => p.id === payload.project_id);
    if (!known) throw new HttpError(422, `Project ${payload.project_id} does not exist.`);
    if (typeof payload.spent_on !== 'string' || !/^\d{4}-\d{2}-\d{2}$/.test(payload.spent_on)) {
      throw new HttpError(422, 'The day must be written as YYYY-MM-DD.');
    }
    if (payload.seconds !== undefined && (!Number.isInteger(payload.seconds) || payload.seconds < 0)) {
      throw new HttpError(422, 'Seconds must be a whole number, zero or more.');
    }
    if (payload.task_id && payload.ticket_id) throw new HttpError(422, 'An entry is booked on a task or a ticket, not both.');
    return payload;
  }

  runningPrimary() {
    return this.list().find((e) => !e.deleted && !e.parallel && e.started_at !== null && e.ended_at === null);
  }

  /**
   * A running entry's clock is its start: the seconds a start or an update gives it, and its total
   * at a restart, count as time already run (started_at = now - seconds); a stop makes seconds the
   * time from that start.
   */
  create(input, running) {
    const payload = this.validated(input);
    const parallel = payload.parallel === true;
    if (running && parallel && !this.picker.parallel_timers) {
      throw new HttpError(422, 'Parallel timers are not enabled for this account.');
    }
    if (running && !parallel && this.runningPrimary()) {
      throw new HttpError(409, 'A timer is already running for you.', 'timer_running');
    }
    const now = this.clock();
    const seconds = payload.seconds ?? 0;
    const entry = {
      id: `S${this.nextEntry++}`,
      client_ref: typeof payload.client_ref === 'string' ? payload.client_ref : null,
      user_id: this.user.id,
      project_id: payload.project_id,
      activity_id: payload.activity_id ?? null,
      task_id: payload.task_id ?? null,
      ticket_id: payload.ticket_id ?? null,
      spent_on: payload.spent_on,
      seconds,
      notes: typeof payload.notes === 'string' ? payload.notes : '',
      billable: payload.billable !== false,
      started_at: running ? now - seconds : null,
      ended_at: null,
      parallel,
      locked_at: null,
      invoice_line_id: null,
      approval_state: 'draft',
      updated_at: this.stamp(),
      deleted: false,
    };
    this.entries.set(entry.id, entry);
    return [201, { ...entry }];
  }

  existing(id) {
    const entry = this.entries.get(id);
    if (!entry) throw new HttpError(404, 'That entry does not exist.');
    return entry;
  }

  editable(id) {
    const entry = this.existing(id);
    if (entry.deleted) throw new HttpError(410, 'That entry was deleted.');
    if (entry.locked_at || entry.invoice_line_id || ['submitted', 'approved'].includes(entry.approval_state)) {
      throw new HttpError(409, 'This entry is locked and can no longer be changed.', 'locked');
    }
    return entry;
  }

  stop(input) {
    const id = input && typeof input.entry_id === 'string' ? input.entry_id : '';
    const entry = this.editable(id);
    if (entry.started_at === null || entry.ended_at !== null) throw new HttpError(409, 'That timer is not running.', 'not_running');
    const now = Math.max(this.clock(), entry.started_at);
    entry.seconds = now - entry.started_at;
    entry.ended_at = now;
    entry.updated_at = this.stamp();
    return [200, { ...entry }];
  }

  restart(id) {
    const entry = this.editable(id);
    if (entry.started_at !== null && entry.ended_at === null) return [200, { ...entry }];
    if (entry.spent_on !== this.today()) {
      throw new HttpError(409, 'Only entries of today can be restarted.', 'not_today');
    }
    const primary = this.runningPrimary();
    if (!entry.parallel && primary) throw new HttpError(409, 'A timer is already running for you.', 'timer_running');
    entry.started_at = this.clock() - entry.seconds;
    entry.ended_at = null;
    entry.updated_at = this.stamp();
    return [200, { ...entry }];
  }

  patch(id, input) {
    const entry = this.editable(id);
    const payload = this.validated({ ...entry, ...input });
    for (const field of ['project_id', 'activity_id', 'task_id', 'ticket_id', 'spent_on', 'seconds', 'notes']) {
      if (field in input) entry[field] = payload[field] ?? (field === 'notes' ? '' : null);
    }
    if ('billable' in input) entry.billable = input.billable !== false;
    if ('parallel' in input) entry.parallel = input.parallel === true;
    if ('seconds' in input && entry.started_at !== null && entry.ended_at === null) entry.started_at = this.clock() - entry.seconds;
    entry.updated_at = this.stamp();
    return [200, { ...entry }];
  }

  remove(id) {
    const entry = this.existing(id);
    if (entry.deleted) return [204, null];
    this.editable(id);
    entry.deleted = true;
    entry.updated_at = this.stamp();
    return [204, null];
  }

  changes(params) {
    const user = params.get('user_id');
    if (user !== 'me' && user !== this.user.id) throw new HttpError(403, 'You can only read your own entries.');
    const since = Number(params.get('updated_since') ?? 0);
    if (!Number.isFinite(since)) throw new HttpError(422, 'updated_since must be a number.');
    const limit = Math.min(this.pageSize, Math.max(1, Number(params.get('limit')) || this.pageSize));
    const withDeleted = params.get('include_deleted') === '1';
    const after = decodeCursor(params.get('cursor'));
    const rows = this.list()
      .filter((e) => e.updated_at > since && (withDeleted || !e.deleted))
      .sort((a, b) => a.updated_at - b.updated_at || a.id.localeCompare(b.id))
      .filter((e) => !after || e.updated_at > after.u || (e.updated_at === after.u && e.id > after.i));
    const page = rows.slice(0, limit);
    const hasMore = rows.length > limit;
    const last = page.at(-1);
    return [200, { data: page, has_more: hasMore, next_cursor: hasMore ? encodeCursor(last) : null }];
  }

  projectActivities(projectId) {
    const id = decodeURIComponent(projectId);
    const known = [...this.picker.projects, ...this.picker.inactive_projects].some((p) => p.id === id);
    if (!known) throw new HttpError(404, 'That project does not exist.');
    const own = this.picker.activities_by_project[id] ?? [];
    const hidden = this.hiddenActivities.get(id) ?? new Set();
    return [
      200,
      {
        global: this.picker.activities.map((a) => ({ id: a.id, name: a.name, hidden: hidden.has(a.id) })),
        custom: own
          .filter((a) => !this.picker.activities.some((g) => g.id === a.id))
          .map((a) => ({ id: a.id, name: a.name, archived: false })),
      },
    ];
  }

  // Sign-in

  auth(method, path, url, raw, record) {
    if (method === 'GET' && path === '/api/auth/oauth2/authorize') return this.authorize(url.searchParams);
    if (method === 'POST' && path === '/api/auth/oauth2/token') return this.tokenGrant(new URLSearchParams(raw));
    if (method === 'POST' && path === '/api/auth/oauth2/revoke') {
      const revoked = new URLSearchParams(raw).get('token');
      this.refreshTokens.delete(revoked);
      for (const [access, grant] of this.accessTokens) if (grant.refreshToken === revoked) this.accessTokens.delete(access);
      return [200, {}];
    }
    if (method === 'GET' && path === '/api/auth/oauth2/userinfo') {
      this.authorise(record.authorization);
      return [200, { sub: this.user.id, name: this.user.name, email: this.user.email }];
    }
    throw new HttpError(404, 'Not found.');
  }

  authorize(params) {
    const redirect = params.get('redirect_uri') ?? '';
    const allowed = registeredPorts.some((p) => redirect === `http://127.0.0.1:${p}/callback`);
    if (params.get('client_id') !== clientId || !allowed) {
      return [400, { __html: '<!doctype html><title>Sign-in</title><p>Unknown application or redirect address.</p>' }];
    }
    const target = new URL(redirect);
    const state = params.get('state');
    if (state !== null) target.searchParams.set('state', state);
    if (params.get('response_type') !== 'code' || params.get('code_challenge_method') !== 'S256' || !params.get('code_challenge')) {
      target.searchParams.set('error', 'invalid_request');
      return [302, { __redirect: target.href }];
    }
    if (this.denySignIn) {
      target.searchParams.set('error', 'access_denied');
      return [302, { __redirect: target.href }];
    }
    const code = token();
    this.codes.set(code, { challenge: params.get('code_challenge'), redirect, scope: params.get('scope') ?? '' });
    target.searchParams.set('code', code);
    return [302, { __redirect: target.href }];
  }

  tokenGrant(form) {
    const refuse = (error) => [400, { error }];
    if (form.get('client_id') !== clientId) return [401, { error: 'invalid_client' }];
    if (form.get('grant_type') === 'authorization_code') {
      const code = this.codes.get(form.get('code') ?? '');
      this.codes.delete(form.get('code') ?? '');
      if (!code || code.redirect !== form.get('redirect_uri')) return refuse('invalid_grant');
      const challenge = base64url(createHash('sha256').update(form.get('code_verifier') ?? '').digest());
      if (challenge !== code.challenge) return refuse('invalid_grant');
      return [200, { ...this.grant(), token_type: 'Bearer', scope: code.scope }];
    }
    if (form.get('grant_type') === 'refresh_token') {
      const old = form.get('refresh_token') ?? '';
      if (!this.refreshTokens.has(old)) return refuse('invalid_grant');
      if (!this.rotateRefreshTokens) {
        const { access_token, expires_in } = this.grant(old);
        return [200, { access_token, expires_in, token_type: 'Bearer' }];
      }
      this.refreshTokens.delete(old);
      return [200, { ...this.grant(), token_type: 'Bearer' }];
    }
    return refuse('unsupported_grant_type');
  }

  // Control interface for tests in other processes

  control(method, path, raw) {
    const body = raw ? parseJson(raw) : {};
    if (method === 'GET' && path === '/__fake/state') {
      return [200, { entries: this.list(), requests: this.requests.length, faults: this.faults }];
    }
    if (method === 'GET' && path === '/__fake/requests') return [200, this.requests];
    if (method === 'POST' && path === '/__fake/faults') {
      for (const rule of Array.isArray(body) ? body : [body]) this.addFault(rule);
      return [204, null];
    }
    if (method === 'DELETE' && path === '/__fake/faults') {
      this.clearFaults();
      return [204, null];
    }
    if (method === 'POST' && path === '/__fake/picker') {
      this.picker = { ...defaultPicker(), ...body };
      return [204, null];
    }
    if (method === 'POST' && path === '/__fake/grant') return [200, this.grant()];
    if (method === 'POST' && path === '/__fake/reset') {
      this.reset();
      return [204, null];
    }
    throw new HttpError(404, 'Not found.');
  }
}

function problem(status, detail, type, origin) {
  const body = { title: detail, status, detail };
  if (type) body.type = `${origin}/problems/${type}`;
  return body;
}

function parseJson(raw) {
  try {
    return JSON.parse(raw);
  } catch {
    throw new HttpError(400, 'The body is not JSON.');
  }
}

function encodeCursor(entry) {
  return Buffer.from(JSON.stringify({ u: entry.updated_at, i: entry.id })).toString('base64url');
}

function decodeCursor(text) {
  if (!text) return null;
  try {
    const value = JSON.parse(Buffer.from(text, 'base64url').toString('utf8'));
    if (Number.isFinite(value.u) && typeof value.i === 'string') return value;
  } catch {
    /* falls through */
  }
  throw new HttpError(422, 'The cursor is not one this service gave out.');
}

/** Reads the request body; one over the limit is drained and refused with 413. */
function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size <= maxBodyBytes) chunks.push(chunk);
    });
    req.on('end', () => {
      if (size > maxBodyBytes) reject(Object.assign(new Error('The body is too large.'), { status: 413 }));
      else resolve(Buffer.concat(chunks).toString('utf8'));
    });
    req.on('error', reject);
  });
}

// Command line: node server.mjs [--port N] [--state FILE] — prints the origin, runs until stopped.
if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const option = (name) => {
    const at = process.argv.indexOf(name);
    return at > 0 ? process.argv[at + 1] : undefined;
  };
  const port = Number(option('--port') ?? 47900);
  const service = await startFakeService({ port, stateFile: option('--state') });
  process.stdout.write(`${service.origin}\n`);
  const stop = () => void service.close().then(() => process.exit(0));
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}
