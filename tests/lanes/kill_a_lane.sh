#!/usr/bin/env bash
# A lane killed with SIGKILL while its command runs leaves nothing behind: no process, nothing
# mounted on the host, the host's /dev/null and the checkout's .git intact, and `make clean`
# works.
#
#   tests/lanes/kill_a_lane.sh [LANE]     (as root, once the lane's root is made)
set -uo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
lane=${1:-debian13}
lanes=${TAVIMORA_LANES:-/var/cache/tavimora-lanes}
# Found in the command lines of the lane's processes; the brackets keep pgrep from finding the
# shells of this script that search for it.
marker="tavimora-lane-kill-test-$$"
pattern="tavimora-lane-kill-tes[t]-$$"
checks=0
failures=0
check() {
    local what=$1
    shift
    checks=$((checks + 1))
    if "$@" >/dev/null 2>&1; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

"$top/scripts/lane.sh" "$lane" sh -c "sleep 600; : $marker" &
lane_pid=$!
for _ in $(seq 600); do pgrep -f "sleep 600; : $pattern" >/dev/null && break; sleep 0.1; done
check "the lane's command runs in its container" pgrep -f "sleep 600; : $pattern"
check "nothing of the running lane is mounted on the host" sh -c "! grep -q -e ' $lanes/' -e ' $top/' /proc/mounts"

kill -KILL "$lane_pid"
wait "$lane_pid" 2>/dev/null
for _ in $(seq 100); do pgrep -f "$pattern" >/dev/null || break; sleep 0.1; done
check "no process of the lane outlives it" sh -c "! pgrep -f '$pattern'"
check "nothing of the lane is mounted on the host" sh -c "! grep -q -e ' $lanes/' -e ' $top/' /proc/mounts"
check "make clean" make -C "$top" clean
check "the host's /dev/null is intact" test -c /dev/null
check "the checkout's .git is intact" git -C "$top" rev-parse --verify HEAD
check "the lane's root is intact" test -x "$lanes/$lane/root/usr/bin/apt-get"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
