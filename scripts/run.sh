#!/usr/bin/env bash
# Sets up, builds what changed and starts the desktop application. A build for the bundled
# loopback service (the default origin http://127.0.0.1:47900) gets that service too, keeping its
# state in the user's data folder, unless one already answers there; both stop together.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh

started=()
trap 'kill "${started[@]}" 2>/dev/null || true' EXIT

origin=$(sed -n 's/^TOVARIN_SERVICE_ORIGIN:STRING=//p' build/CMakeCache.txt)
if [[ $origin =~ ^http://127\.0\.0\.1:([0-9]+)$ ]]; then
  port=${BASH_REMATCH[1]}
  state="${XDG_DATA_HOME:-$HOME/.local/share}/tovarin-time-loopback-service/state.json"
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "Service: something already answers at $origin; the application uses it"
  else
    exec 3< <(exec node tests/fake-service/server.mjs --port "$port" --state "$state")
    started+=($!)
    read -r -t 10 listening <&3 || { echo "The loopback service did not start" >&2; exit 1; }
    echo "Service: the bundled loopback service at $listening (process ${started[0]}), its state in $state"
  fi
else
  echo "Service: $origin"
fi

./build/src/tovarin-time "$@" &
started+=($!)
echo "Application: build/src/tovarin-time (process $!)"
wait $!
