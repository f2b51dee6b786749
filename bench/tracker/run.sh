#!/bin/sh
# Times the tracker's matching and grouping (not part of the tests).
set -e
cd "$(dirname "$0")/../../web"
exec npx vitest bench --run --config ../bench/tracker/vitest.config.mjs "$@"
