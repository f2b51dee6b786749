# Sourced by scripts that run the application in a sandbox: a fresh HOME and runtime folder under
# the (private) /tmp, and an Xvfb on a free display, stopped when the script exits.
export HOME=$(mktemp -d /tmp/home.XXXXXX)
export XDG_RUNTIME_DIR=$(mktemp -d /tmp/runtime.XXXXXX)
chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME WAYLAND_DISPLAY
exec 3< <(Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp 4>&1 2>/dev/null)
xvfb_pid=$!
read -r -t 20 display <&3 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
