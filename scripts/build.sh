#!/usr/bin/env bash
# Installs the Debian packages that are missing, then builds everything into build/ with CMake
# (the web interface included; only what changed is built again).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

[[ -f build/build.ninja ]] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
