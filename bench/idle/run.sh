#!/usr/bin/env bash
# Runs the idle benchmark against the real application in a sandbox of its own: private network,
# mount and PID namespaces, a private /tmp, a fresh HOME, Xvfb, a private session bus with an
# unlocked keyring, and the loopback service on the application's default origin.
# Usage: bench/idle/run.sh [build dir] [seconds measured per state, default 300] [benchmark options]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(readlink -f "${1:-$here/../../build}")
seconds=${2:-300}
shift 2 || shift $#
if [[ -z "${TT_BENCH_SANDBOXED:-}" ]]; then
  export TT_BENCH_SANDBOXED=1
  exec "$here/../../tests/e2e/lib/private-network.sh" unshare --mount --propagation private --pid --fork --kill-child --mount-proc \
    sh "$here/../../tests/private_tmp.sh" "$0" "$build" "$seconds" "$@"
fi
source "$here/../../tests/fresh_session.sh"
export NO_AT_BRIDGE=1 GDK_BACKEND=x11 TT_BENCH_BINARY="$build/src/tovarin-time" TT_IDLE_SECONDS="$seconds"
export TT_BENCH_REFRESH_TOKEN=idle-bench-refresh-token
origin=$(sed -n 's/^TOVARIN_SERVICE_ORIGIN:[A-Z]*=//p' "$build/CMakeCache.txt")
exec 5< <(node "$here/service.mjs" "${origin##*:}" "$TT_BENCH_REFRESH_TOKEN")
read -r -t 20 _ <&5 || { echo "the loopback service did not start" >&2; exit 1; }
dbus-run-session -- bash -c '
  eval "$(printf bench | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL
  exec "$0" "$@"' "$build/bench/idle/idle_bench" "$@"
