# Sourced first by a benchmark's run.sh: runs that script again inside a sandbox of its own (private
# mount, PID and network namespaces, a private /tmp), where it gets a fresh HOME and Xvfb.
# Usage: source bench/support/sandboxed.sh "$0" <build dir> <the script's other arguments>
support=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [[ -z "${TT_BENCH_SANDBOXED:-}" ]]; then
  export TT_BENCH_SANDBOXED=1
  exec "$support/../../tests/e2e/lib/private-network.sh" unshare --mount --propagation private --pid --fork --kill-child --mount-proc \
    sh "$support/../../tests/private_tmp.sh" "$@"
fi
source "$support/../../tests/fresh_session.sh"
