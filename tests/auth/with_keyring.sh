#!/usr/bin/env bash
# Runs a command with a Secret Service of its own: a private mount namespace with a fresh /tmp,
# a temporary HOME, a private session bus and an unlocked gnome-keyring.
set -euo pipefail
if [[ ${TT_KEYRING_NAMESPACE:-} != 1 ]]; then
  namespace=(--mount --propagation private)
  [[ $(id -u) -eq 0 ]] || namespace=(--user --map-root-user "${namespace[@]}")
  exec unshare "${namespace[@]}" env TT_KEYRING_NAMESPACE=1 sh "$(dirname "$0")/../private_tmp.sh" bash "$0" "$@"
fi
HOME=$(mktemp -d)
export HOME XDG_RUNTIME_DIR=$HOME/runtime XDG_DATA_HOME=$HOME/.local/share
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY
exec dbus-run-session -- bash -c '
  eval "$(printf test-password | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL
  exec "$@"' keyring "$@"
