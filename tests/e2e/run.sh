#!/usr/bin/env bash
# Runs one end-to-end test file in a sandbox of its own: a private /tmp (tmpfs) in a private mount
# namespace, a PID namespace (everything started inside ends with it), a fresh HOME, Xvfb on a free
# display, a private D-Bus session bus and WebKitWebDriver.
# Usage: tests/e2e/run.sh <tovarin-time binary> <test .mjs file>
set -euo pipefail
if [[ -z "${TT_E2E_SANDBOXED:-}" ]]; then
  export TT_E2E_SANDBOXED=1
  exec unshare --mount --propagation private --pid --fork --kill-child sh "$(dirname "$0")/../private_tmp.sh" "$0" "$@"
fi
binary=$(readlink -f "$1")
test_file=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)

export HOME=$(mktemp -d /tmp/home.XXXXXX)
export XDG_RUNTIME_DIR=$(mktemp -d /tmp/runtime.XXXXXX)
chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME WAYLAND_DISPLAY
export NO_AT_BRIDGE=1 GDK_BACKEND=x11

exec 3< <(Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp 4>&1 2>/dev/null)
xvfb_pid=$!
read -r -t 20 display <&3 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT

export TT_E2E_BINARY="$binary"
dbus-run-session -- node "$here/lib/main.mjs" "$test_file"
