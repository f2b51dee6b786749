// Tests of the release routes, run with `node --test`.
import assert from 'node:assert/strict';
import { after, before, it } from 'node:test';
import { parseEnvelope } from './releases.mjs';
import { startFakeService } from './server.mjs';

let service;
before(async () => {
  service = await startFakeService();
});
after(() => service.close());

it('answers 204 without a manifest, the manifest once set, and serves published files', async () => {
  const feed = `${service.origin}/api/desktop/updates/linux/x86_64/1.0.45?bundle=app`;
  assert.equal((await fetch(feed)).status, 204);
  service.releases.manifest = { version: '1.0.46', url: 'u', signature: 's' };
  assert.deepEqual(await (await fetch(feed)).json(), service.releases.manifest);
  service.releases.publish('a.tar.gz', Buffer.alloc(200_000, 7));
  const download = await fetch(`${service.origin}/releases/a.tar.gz`);
  assert.equal(download.headers.get('content-length'), '200000');
  assert.equal((await download.arrayBuffer()).byteLength, 200_000);
  service.releases.publish('cut.tar.gz', Buffer.alloc(200_000, 7), { cutAfter: 70_000 });
  await assert.rejects(async () => (await fetch(`${service.origin}/releases/cut.tar.gz`)).arrayBuffer());
  assert.equal((await fetch(`${service.origin}/releases/none`)).status, 404);
});

it('keeps well-formed envelopes and refuses anything else', async () => {
  const envelope = '{"event_id":"e1"}\n{"type":"event","length":14}\n{"level":"ä"}\n{"type":"session"}\n{"sid":"s"}\n';
  const post = (body) => fetch(`${service.origin}/api/1000000000000001/envelope/`, { method: 'POST', body });
  assert.equal((await post(envelope)).status, 200);
  assert.deepEqual(service.releases.reports.at(-1).envelope.items, [
    { type: 'event', payload: { level: 'ä' } },
    { type: 'session', payload: { sid: 's' } },
  ]);
  assert.equal((await post('not json\n')).status, 400);
  assert.equal(parseEnvelope('{}\n{"length":3}\n{}\n'), null);
});
