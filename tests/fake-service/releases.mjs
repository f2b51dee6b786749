// The loopback service's release routes: the update feed, release downloads and the crash-report
// endpoint. server.mjs hands them the requests it does not answer itself.
//
// Tests set `manifest` (a release manifest object, or null for 204), publish files with
// `publish(name, bytes, {withLength, cutAfter, chunkDelayMs, slowChunks})` under /releases/<name>, and read the
// crash reports from `reports` (each {envelope: parsed, raw}).

export class Releases {
  constructor() {
    this.manifest = null;
    this.files = new Map();
    this.reports = [];
    this.feedRequests = [];
  }

  publish(name, bytes, options = {}) {
    this.files.set(name, { bytes: Buffer.from(bytes), withLength: true, cutAfter: null, chunkDelayMs: 0, slowChunks: Infinity, ...options });
  }

  /** [status, body] for a route of its own, else null. */
  route(method, url, raw, record) {
    const path = url.pathname;
    if (method === 'GET' && path.startsWith('/api/desktop/updates/')) {
      this.feedRequests.push({ path, query: url.search, accept: record?.accept ?? null });
      return this.manifest ? [200, this.manifest] : [204, null];
    }
    if (method === 'GET' && path.startsWith('/releases/')) {
      const file = this.files.get(decodeURIComponent(path.slice('/releases/'.length)));
      return file ? [200, { __send: (res) => send(res, file) }] : [404, { title: 'Not Found', status: 404 }];
    }
    if (method === 'POST' && /^\/api\/\d+\/envelope\/$/.test(path)) {
      const envelope = parseEnvelope(raw);
      if (!envelope) return [400, { title: 'Bad Request', status: 400, detail: 'The body is not an envelope.' }];
      this.reports.push({ envelope, raw });
      return [200, { id: envelope.header.event_id ?? null }];
    }
    return null;
  }
}

async function send(res, file) {
  const headers = { 'content-type': 'application/gzip' };
  if (file.withLength) headers['content-length'] = String(file.bytes.length);
  res.writeHead(200, headers);
  const end = file.cutAfter ?? file.bytes.length;
  const chunk = 64 * 1024;
  for (let at = 0, index = 0; at < end; at += chunk, index++) {
    res.write(file.bytes.subarray(at, Math.min(end, at + chunk)));
    // The first `slowChunks` chunks come `chunkDelayMs` apart, the rest at once.
    if (file.chunkDelayMs && index < file.slowChunks) await new Promise((resolve) => setTimeout(resolve, file.chunkDelayMs));
  }
  if (file.cutAfter !== null) res.socket?.destroy();
  else res.end();
}

/**
 * Parses an envelope: a JSON header line, then items of a JSON header line (with an optional
 * byte `length`) and a payload. Null when any part is not as the format says.
 */
export function parseEnvelope(text) {
  const bytes = Buffer.from(text, 'utf8');
  let at = 0;
  const line = () => {
    const end = bytes.indexOf(0x0a, at);
    const value = bytes.subarray(at, end < 0 ? bytes.length : end).toString('utf8');
    at = end < 0 ? bytes.length : end + 1;
    return value;
  };
  try {
    const header = JSON.parse(line());
    const items = [];
    while (at < bytes.length) {
      const itemHeader = JSON.parse(line());
      if (typeof itemHeader.type !== 'string') return null;
      let payload;
      if (Number.isInteger(itemHeader.length)) {
        payload = bytes.subarray(at, at + itemHeader.length).toString('utf8');
        at += itemHeader.length;
        if (bytes[at] === 0x0a) at++;
      } else {
        payload = line();
      }
      items.push({ type: itemHeader.type, payload: JSON.parse(payload) });
    }
    return { header, items };
  } catch {
    return null;
  }
}
