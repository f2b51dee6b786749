#!/usr/bin/env bash
# Runs a command in a network namespace of its own with only loopback up, so a test may listen on
# fixed loopback ports (the application's default service origin, the sign-in callback ports)
# without colliding with other test runs on the machine.
# Usage: tests/e2e/lib/private-network.sh <command> [args...]
set -euo pipefail
exec unshare --net bash -c 'ip link set lo up && exec "$@"' bash "$@"
