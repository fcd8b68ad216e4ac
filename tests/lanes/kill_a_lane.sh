#!/usr/bin/env bash
# A lane killed with SIGKILL while its suite runs leaves nothing behind: no process, nothing
# mounted on the host, the host's /dev/null and the checkout's .git intact, and `make clean`
# works. The lane runs from a scratch copy of the checkout (its files as they are now, without
# build trees), so that the `make clean` clears that copy's build, never the checkout's.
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
scratch=$(mktemp -d /tmp/tavimora-lane-kill.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
clone="$scratch/checkout"
mkdir "$clone"
git -C "$top" ls-files -z --cached --others --exclude-standard \
    | (cd "$top" && tar --null --no-recursion --ignore-failed-read -T - -cf - 2>/dev/null) | tar -C "$clone" -xf -
checks=0
failures=0
check() {
    local what=$1
    shift
    checks=$((checks + 1))
    if "$@" >/dev/null 2>&1; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# A process and its descendants.
tree() {
    local pid=$1 child
    echo "$pid"
    for child in $(pgrep -P "$pid"); do tree "$child"; done
}

# The lane runs its suite; once a test's virtual desktop is up, the lane is killed.
"$clone/scripts/lane.sh" "$lane" sh -c "make test BUILD=/build; : $marker" >"$scratch/lane.log" 2>&1 &
lane_pid=$!
desktop=""
for _ in $(seq 9000); do  # 15 minutes at most, for a build from nothing
    for pid in $(tree "$lane_pid"); do
        [ "$(cat /proc/$pid/comm 2>/dev/null)" = Xvfb ] && desktop=$pid
    done
    [ -n "$desktop" ] && break
    kill -0 "$lane_pid" 2>/dev/null || break
    sleep 0.1
done
check "the lane's suite runs in its container" test -n "$desktop"
check "nothing of the running lane is mounted on the host" sh -c "! grep -q -e ' $lanes/' -e ' $clone/' -e ' $top/' /proc/mounts"
processes=$(tree "$lane_pid")

kill -KILL "$lane_pid"
wait "$lane_pid" 2>/dev/null
for _ in $(seq 100); do
    survivors=$(for pid in $processes; do kill -0 "$pid" 2>/dev/null && echo "$pid"; done; pgrep -f "$pattern")
    [ -z "$survivors" ] && break
    sleep 0.1
done
check "no process of the lane outlives it ($(echo $processes | wc -w) were running)" test -z "$survivors"
check "nothing of the lane is mounted on the host" sh -c "! grep -q -e ' $lanes/' -e ' $clone/' -e ' $top/' /proc/mounts"
check "make clean" make -C "$clone" clean
check "the host's /dev/null is intact" test -c /dev/null
check "the checkout's .git is intact" git -C "$top" rev-parse --verify HEAD
check "the lane's root is intact" test -x "$lanes/$lane/root/usr/bin/apt-get"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
