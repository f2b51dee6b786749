# Sourced by scripts that run the application in a sandbox: a fresh HOME and runtime folder under
# the (private) /tmp, and an Xvfb on a free display, stopped when the script exits.
export HOME=$(mktemp -d /tmp/home.XXXXXX)
export XDG_RUNTIME_DIR=$(mktemp -d /tmp/runtime.XXXXXX)
chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME WAYLAND_DISPLAY
# Xvfb now and then exits at once when many start together; it gets three tries.
xvfb_log=$(mktemp /tmp/xvfb.XXXXXX)
for try in 1 2 3; do
  exec 3< <(Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp 4>&1 2>"$xvfb_log")
  xvfb_pid=$!
  if read -r -t 20 display <&3; then break; fi
  display=
  echo "Xvfb did not start (try $try): $(tail -3 "$xvfb_log")" >&2
done
[[ -n $display ]] || exit 1
export DISPLAY=":$display"
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
