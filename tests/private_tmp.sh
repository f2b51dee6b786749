#!/bin/sh
# Runs a command with a fresh tmpfs on /tmp. Call it inside a private mount namespace (unshare).
# The project's own tree and the build folder (TOVARIN_BUILD_DIR) stay visible at their paths when
# they lie under /tmp.
set -e
root=$(cd "$(dirname "$0")/.." && pwd -P)
build=
[ -z "${TOVARIN_BUILD_DIR:-}" ] || build=$(cd "$TOVARIN_BUILD_DIR" && pwd -P)
exec 3</tmp
mount -t tmpfs tmpfs /tmp
for kept in "$root" "$build"; do
  case "$kept" in
    /tmp/*)
      mkdir -p "$kept"
      mount --no-canonicalize --bind "/proc/self/fd/3/${kept#/tmp/}" "$kept"
      ;;
  esac
done
exec 3<&-
exec "$@"
