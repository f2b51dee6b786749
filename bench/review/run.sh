#!/bin/sh
# Times drawing the activity review of a full day (not part of the tests).
set -e
cd "$(dirname "$0")/../../web"
exec npx vitest bench --run --config ../bench/review/vitest.config.mjs "$@"
