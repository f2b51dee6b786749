#!/usr/bin/env bash
# Sets up, builds and starts the desktop application against the bundled loopback service
# (default builds point at http://127.0.0.1:47900; a release build sets TOVARIN_SERVICE_ORIGIN).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh

if ! (exec 3<>/dev/tcp/127.0.0.1/47900) 2>/dev/null; then
  node tests/fake-service/server.mjs >/dev/null &
  service=$!
  trap 'kill $service 2>/dev/null' EXIT
fi
./build/src/tovarin-time "$@"
