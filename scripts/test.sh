#!/usr/bin/env bash
# Sets up, builds and runs every test: the web interface's unit tests, then all native and end-to-end tests.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh

(cd web && npx vitest run)
ctest --test-dir build --output-on-failure -j "$(nproc)"
