#!/usr/bin/env bash
# Installs what is missing, builds the web interface and the native side into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

if [[ ! -f web/node_modules/.package-lock.json || web/package-lock.json -nt web/node_modules/.package-lock.json ]]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
(cd web && npm run --silent build >/dev/null)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
