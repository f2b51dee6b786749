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

source "$here/../fresh_session.sh"
export NO_AT_BRIDGE=1 GDK_BACKEND=x11

export TT_E2E_BINARY="$binary"
dbus-run-session -- node "$here/lib/main.mjs" "$test_file"
