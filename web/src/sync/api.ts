// Calls to the service's REST interface: bearer token, JSON bodies, a time limit, and the
// classification of answers into usable, refused and offline.

export class OfflineError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'OfflineError';
  }
}

/** A 2xx answer whose body is not what the call expects; it fails the pass. */
export class BadAnswerError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'BadAnswerError';
  }
}

export type Fetch = (input: string, init: RequestInit) => Promise<Response>;

export interface ApiAnswer {
  status: number;
  /** The body as text; null when it was empty, unreadable or larger than the limit. */
  text: string | null;
}

export interface ApiOptions {
  origin: string;
  fetch: Fetch;
  token: () => Promise<string>;
  /** Milliseconds one request may take, answer body included. */
  timeoutMs?: number;
  /** Largest answer body read, in bytes. */
  maxBodyBytes?: number;
}

export const defaultTimeoutMs = 30_000;
export const defaultMaxBodyBytes = 8 * 1024 * 1024;

export const isOk = (answer: ApiAnswer) => answer.status >= 200 && answer.status <= 299;

export function makeApi(options: ApiOptions) {
  const timeoutMs = options.timeoutMs ?? defaultTimeoutMs;
  const maxBody = options.maxBodyBytes ?? defaultMaxBodyBytes;
  return async function apiRequest(
    method: string,
    path: string,
    body?: unknown,
    idempotencyKey?: string,
  ): Promise<ApiAnswer> {
    const token = await options.token();
    const headers: Record<string, string> = { authorization: `Bearer ${token}` };
    if (body !== undefined) headers['content-type'] = 'application/json';
    if (idempotencyKey !== undefined) headers['idempotency-key'] = idempotencyKey;
    let answer: ApiAnswer;
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(new Error(`No answer within ${timeoutMs / 1000} s.`)), timeoutMs);
    try {
      const response = await options.fetch(options.origin + path, {
        method,
        headers,
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: abort.signal,
      });
      answer = { status: response.status, text: await readCapped(response, maxBody) };
    } catch (error) {
      throw new OfflineError(error instanceof Error ? error.message : String(error));
    } finally {
      clearTimeout(timer);
    }
    if (answer.status === 401 || answer.status === 429 || answer.status >= 500) {
      throw new OfflineError(`HTTP ${answer.status}`);
    }
    return answer;
  };
}

export type ApiRequest = ReturnType<typeof makeApi>;

/** Reads at most `limit` bytes of the body; a larger body reads as null and is cancelled. */
async function readCapped(response: Response, limit: number): Promise<string | null> {
  if (!response.body) return null;
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.byteLength;
    if (size > limit) {
      await reader.cancel().catch(() => {});
      return null;
    }
    chunks.push(value);
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.byteLength;
  }
  return new TextDecoder().decode(bytes);
}

/** The answer's JSON, or undefined when it has none. */
export function answerJson(answer: ApiAnswer): unknown {
  if (answer.text === null || answer.text === '') return undefined;
  try {
    return JSON.parse(answer.text);
  } catch {
    return undefined;
  }
}

/** The JSON object a usable answer must carry. */
export function answerObject(answer: ApiAnswer, what: string): Record<string, unknown> {
  const value = answerJson(answer);
  if (typeof value !== 'object' || value === null || Array.isArray(value)) {
    throw new BadAnswerError(`The service answered ${what} with something other than a JSON object.`);
  }
  return value as Record<string, unknown>;
}

/** The refusal's `detail` when it is a non-empty text, else "HTTP " + status. */
export function problemDetail(answer: ApiAnswer): string {
  const value = answerJson(answer) as { detail?: unknown } | undefined;
  const detail = typeof value === 'object' && value !== null ? value.detail : undefined;
  return typeof detail === 'string' && detail !== '' ? detail : `HTTP ${answer.status}`;
}

/** Whether a refusal carries the problem type of an entry that is not from today. */
export function isNotToday(answer: ApiAnswer): boolean {
  const value = answerJson(answer) as { type?: unknown } | undefined;
  const type = typeof value === 'object' && value !== null ? value.type : undefined;
  return typeof type === 'string' && type.endsWith('/not_today');
}
