#!/usr/bin/env bash
# Runs the popover benchmark against the real application in a sandbox of its own: a private /tmp,
# a fresh HOME, Xvfb, a private session bus with an unlocked keyring holding a sign-in.
# Usage: bench/popover/run.sh [build dir] [benchmark options]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(readlink -f "${1:-$here/../../build}")
shift || true
if [[ -z "${TT_BENCH_SANDBOXED:-}" ]]; then
  export TT_BENCH_SANDBOXED=1 TOVARIN_BUILD_DIR="$build"
  exec unshare --mount --propagation private sh "$(dirname "$0")/../../tests/private_tmp.sh" "$0" "$build" "$@"
fi
source "$here/../../tests/fresh_session.sh"
export TT_BENCH_BINARY="$build/src/tovarin-time"
dbus-run-session -- bash -c '
  eval "$(printf bench | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL
  printf bench-refresh-token | secret-tool store --label="Tovarin Time" service ai.morvik.tovarin.time account refresh_token
  exec "$0" "$@"' "$build/bench/popover/popover_bench" "$@"
