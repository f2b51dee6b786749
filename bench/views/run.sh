#!/usr/bin/env bash
# Runs the week-view and settings benchmark against the real application in a sandbox of its own:
# a private /tmp, a fresh HOME, Xvfb with openbox (so shown windows take the focus), a private
# session bus with an unlocked keyring holding a sign-in. No service: the store answers alone.
# Usage: bench/views/run.sh [build dir] [benchmark options]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(readlink -f "${1:-$here/../../build}")
shift || true
source "$here/../support/sandboxed.sh" "$0" "$build" "$@"
export NO_AT_BRIDGE=1 GDK_BACKEND=x11 TT_BENCH_BINARY="$build/src/tovarin-time"
openbox >/dev/null 2>&1 &
dbus-run-session -- bash -c '
  eval "$(printf bench | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL
  printf bench-refresh-token | secret-tool store --label="Tovarin Time" service ai.morvik.tovarin.time account refresh_token
  exec "$0" "$@"' "$build/bench/views/views_bench" "$@"
