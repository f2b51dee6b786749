#!/bin/sh
# Runs a command with a fresh tmpfs on /tmp. Call it inside a private mount namespace (unshare).
# The project's own tree stays visible at its path when the checkout itself lies under /tmp.
set -e
root=$(cd "$(dirname "$0")/.." && pwd -P)
exec 3</tmp
mount -t tmpfs tmpfs /tmp
case "$root" in
  /tmp/*)
    mkdir -p "$root"
    mount --no-canonicalize --bind "/proc/self/fd/3/${root#/tmp/}" "$root"
    ;;
esac
exec 3<&-
exec "$@"
