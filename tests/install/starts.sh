#!/bin/sh
# Run on a virtual desktop (tests/harness/virtual-desktop.sh): starts the program as a user would;
# its window must show, its five start pages be asked for and loaded from the page server, and
# SIGTERM end it with exit code 0.
#
#   starts.sh PATH/TO/tavimora
set -u
program=$1
"$program" &
pid=$!
fail() { echo "FAILED: $*"; kill "$pid" 2>/dev/null; exit 1; }
shown=0
for _ in $(seq 300); do
    wmctrl -l | grep -q "Tavimora--" && { shown=1; break; }
    sleep 0.1
done
[ "$shown" = 1 ] || fail "no window"
echo "ok: the window shows"
# Each start page asked for under its own host name, and loaded (its onload beacon).
for _ in $(seq 600); do
    [ "$(grep -c '"/__loaded"' "$TAVIMORA_TEST_LOG")" -ge 5 ] && break
    sleep 0.1
done
for page in tavimora.zorvane.com:/ www.zorvane.com:/ogame_list/0_1.html zorvane.com:/url/g.htm \
            www.baidu.com:/s www.so.com:/s; do
    page="\"host\": \"${page%%:*}\", \"path\": \"${page#*:}\""
    grep -qF "$page" "$TAVIMORA_TEST_LOG" || fail "no request for $page"
done
echo "ok: the five start pages asked for"
loaded=$(grep -c '"/__loaded"' "$TAVIMORA_TEST_LOG")
[ "$loaded" -ge 5 ] || fail "$loaded of 5 pages loaded"
echo "ok: the five start pages loaded"
kill -TERM "$pid"
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || { echo "FAILED: exit code $rc after SIGTERM"; exit 1; }
echo "ok: SIGTERM ends it with exit code 0"
