#!/bin/sh
# Runs one test in a mount namespace of its own with a fresh /tmp, so the X server, bus and files
# it starts collide with no other test run on the machine.
exec unshare --mount --propagation private sh -c 'mount -t tmpfs tmpfs /tmp && exec "$@"' isolated "$@"
