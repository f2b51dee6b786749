// Releases for update tests: an application folder laid out by `cmake --install`, and a newer
// version of it packed and signed as the release step does (the version bumped in its binaries).
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

export const buildDir = process.env.TOVARIN_BUILD_DIR;
export const signingKey = join(buildDir ?? '', 'update-signing', 'minisign.key');

/** Installs the build into `prefix` as a release does (stripped); answers the application folder. */
export function installApplication(prefix) {
  execFileSync('cmake', ['--install', buildDir, '--prefix', prefix, '--strip'], { stdio: ['ignore', 'ignore', 'inherit'] });
  return join(prefix, 'tovarin-time');
}

// Same-length version texts, so the binaries stay valid.
function bumpVersion(file, from, to) {
  const bytes = readFileSync(file);
  const needle = Buffer.from(from);
  const replacement = Buffer.from(to);
  for (let at = bytes.indexOf(needle); at >= 0; at = bytes.indexOf(needle, at + needle.length)) replacement.copy(bytes, at);
  writeFileSync(file, bytes);
}

/** The update archive of `folder` with every "from" version text turned into `to`, and its signature. */
export function makeRelease(folder, from, to) {
  if (from.length !== to.length) throw new Error('versions of one length only');
  const work = mkdtempSync('/tmp/release-');
  const copy = join(work, 'tovarin-time');
  cpSync(folder, copy, { recursive: true, verbatimSymlinks: true });
  for (const name of readdirSync(copy)) if (/^tovarin-time(-desktop\.so)?$/.test(name)) bumpVersion(join(copy, name), from, to);
  const archive = join(work, `tovarin-time_${to}_linux-x86_64.tar.gz`);
  execFileSync('tar', ['-C', work, '-czf', archive, 'tovarin-time']);
  execFileSync('minisign', ['-S', '-s', signingKey, '-m', archive, '-x', `${archive}.minisig`, '-t', `tovarin-time ${to}`], {
    stdio: 'ignore',
  });
  return { bytes: readFileSync(archive), signature: readFileSync(`${archive}.minisig`).toString('base64') };
}
