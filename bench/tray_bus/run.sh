#!/usr/bin/env bash
# Runs the tray bus benchmark in a sandbox of its own: private mount, PID and network namespaces, a
# private /tmp, a fresh HOME, Xvfb and a private session bus.
# Usage: bench/tray_bus/run.sh [build dir] [benchmark options]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(readlink -f "${1:-$here/../../build}")
shift || true
source "$here/../support/sandboxed.sh" "$0" "$build" "$@"
export NO_AT_BRIDGE=1 GDK_BACKEND=x11
exec dbus-run-session -- "$build/bench/tray_bus/tray_bus_bench" "$@"
