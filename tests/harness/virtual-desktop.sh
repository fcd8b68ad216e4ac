#!/usr/bin/env bash
# Runs a command on a virtual desktop of its own: Xvfb, the openbox window manager, a tint2
# panel with a notification area, and the local page server with every host name mapped to it.
# Everything started here is stopped again by PID, whatever the command's result.
#
#   virtual-desktop.sh [--monitors 1920x1080+0+0,...] [--no-wm] [--no-tray] [--no-server]
#                      [--accessibility] -- CMD...
#
# --accessibility also starts a session bus and the desktop's accessibility bus, switched on as
# GNOME has it for every user (org.a11y.Status IsEnabled), with no screen reader running: a test
# that stands for one sets ScreenReaderEnabled itself. The command then sees DBUS_SESSION_BUS_ADDRESS.
#
# The command sees DISPLAY, TAVIMORA_TEST_PORT (the page server's port), TAVIMORA_TEST_LOG (its
# request log, one JSON object a line), TAVIMORA_TEST_DIR (a scratch folder) and
# TAVIMORA_TEST_TINT2RC (the panel's settings, for tests that start a panel of their own) and
# QTWEBENGINE_CHROMIUM_FLAGS with the host mapping. It exits with the command's exit code, or 1
# when anything was written to XDG_CONFIG_HOME (a folder of its own, empty).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
monitors="1920x1080+0+0"
wm=1
tray=1
server=1
accessibility=0
while [ $# -gt 0 ]; do
    case "$1" in
        --monitors) monitors="$2"; shift 2 ;;
        --no-wm) wm=0; shift ;;
        --no-tray) tray=0; shift ;;
        --no-server) server=0; shift ;;
        --accessibility) accessibility=1; shift ;;
        --) shift; break ;;
        *) echo "virtual-desktop.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
[ $# -gt 0 ] || { echo "virtual-desktop.sh: no command given" >&2; exit 2; }

scratch=$(mktemp -d /tmp/tavimora-desktop.XXXXXX)
pids=()
declare -A owners=()
# A process and everything it started, deepest first.
descendants() {
    local child
    for child in $(pgrep -P "$1" 2>/dev/null); do descendants "$child"; done
    echo "$1"
}
cleanup() {
    local pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        # A bus starts the services asked of it, and the accessibility bus launcher a bus of its
        # own, which starts the registry.
        if [ "${owners[$pid]:-}" = tree ]; then
            for p in $(descendants "$pid"); do [ "$p" = "$pid" ] || { pids+=("$p"); kill "$p" 2>/dev/null || true; }; done
        fi
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    done
    # File systems a test mounted in its scratch folder, should it have ended without undoing them.
    awk -v top="$scratch/" 'index($2, top) == 1 {print $2}' /proc/mounts | sort -r | while read -r m; do
        umount -l "$m" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits up to $1 tenths of a second for the command in the rest of the line to succeed.
wait_for() {
    local tenths=$1; shift
    for _ in $(seq "$tenths"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}

# The screen is the bounding box of the monitors.
width=0 height=0
IFS=, read -ra heads <<< "$monitors"
for head in "${heads[@]}"; do
    [[ $head =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || { echo "bad monitor $head" >&2; exit 2; }
    (( BASH_REMATCH[1] + BASH_REMATCH[3] > width )) && width=$(( BASH_REMATCH[1] + BASH_REMATCH[3] ))
    (( BASH_REMATCH[2] + BASH_REMATCH[4] > height )) && height=$(( BASH_REMATCH[2] + BASH_REMATCH[4] ))
done

exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -noreset -nolisten tcp -screen 0 "${width}x${height}x24" \
    >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
pids+=("$xvfb")
# Xvfb writes the number and the line's end in two writes: a read that times out between them
# keeps what it read, and the line is whole once a read ends without timing out. Up to a
# minute: a busy machine starting a container beside another test's is slow. This and the
# waits below bound a failure only; a desktop that comes up goes on at once.
display=""
for _ in $(seq 600); do
    status=0
    IFS= read -r -t 0.1 -u "$displayfd" part || status=$?
    display+=$part
    [ "$status" -eq 0 ] && break
    kill -0 "$xvfb" 2>/dev/null || break
done
exec {displayfd}<&-
[[ $display =~ ^[0-9]+$ ]] || { echo "Xvfb did not start:" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"
unset WAYLAND_DISPLAY

if [ "${#heads[@]}" -gt 1 ]; then
    # One RandR monitor per head, so that the program sees several screens.
    n=0
    for head in "${heads[@]}"; do
        [[ $head =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]
        output=none; [ $n -eq 0 ] && output=screen
        xrandr --setmonitor "head$n" \
            "${BASH_REMATCH[1]}/$(( BASH_REMATCH[1] * 254 / 960 ))x${BASH_REMATCH[2]}/$(( BASH_REMATCH[2] * 254 / 960 ))+${BASH_REMATCH[3]}+${BASH_REMATCH[4]}" \
            "$output" >/dev/null
        n=$((n + 1))
    done
fi

# An English system locale: the program must speak Chinese all the same.
export LANG=C.UTF-8
unset LC_ALL LANGUAGE
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS

if [ "$accessibility" = 1 ]; then
    # Whatever the bus starts (the accessibility bus launcher, the first time anyone asks for it,
    # and the registry after it) keeps its settings in memory: a desktop's settings store is no
    # part of the program's, and the configuration folder must stay empty. Set on the bus itself,
    # not on a launcher started beside it: a name asked for before that launcher has taken it is
    # started by the bus, and such a launcher would write its settings to dconf, in the folder.
    exec {busfd}<> <(:)
    GSETTINGS_BACKEND=memory dbus-daemon --session --nofork --nopidfile --print-address="$busfd" \
        >"$scratch/dbus.log" 2>&1 &
    pids+=($!)
    owners[$!]=tree
    read -r -t 30 -u "$busfd" DBUS_SESSION_BUS_ADDRESS || { echo "the session bus did not start" >&2; exit 1; }
    exec {busfd}<&-
    export DBUS_SESSION_BUS_ADDRESS
    # The first question starts the launcher, which starts the accessibility bus before it answers.
    gdbus call --session --timeout 60 --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.a11y.Bus.GetAddress >/dev/null || { echo "the accessibility bus did not start" >&2; exit 1; }
    # On, as GNOME has it for every user.
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null
fi

if [ "$wm" = 1 ]; then
    openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
    pids+=($!)
    wait_for 600 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
        || { echo "openbox did not start" >&2; exit 1; }
fi

if [ "$tray" = 1 ]; then
    tint2 -c "$here/tint2rc" >"$scratch/tint2.log" 2>&1 &
    pids+=($!)
    wait_for 600 sh -c 'xwininfo -root -tree | grep -q tint2' \
        || { echo "tint2 did not start" >&2; exit 1; }
fi

export TAVIMORA_TEST_DIR="$scratch"
export TAVIMORA_TEST_TINT2RC="$here/tint2rc"
if [ "$server" = 1 ]; then
    export TAVIMORA_TEST_LOG="$scratch/requests.log"
    : >"$TAVIMORA_TEST_LOG"
    mkdir "$scratch/tls"
    python3 "$here/pageserver.py" --port-file "$scratch/port" --log "$TAVIMORA_TEST_LOG" \
        --tls-dir "$scratch/tls" >"$scratch/server.log" 2>&1 &
    pids+=($!)
    wait_for 600 test -s "$scratch/port" || { echo "page server did not start" >&2; exit 1; }
    export TAVIMORA_TEST_PORT=$(cat "$scratch/port")
    export QTWEBENGINE_CHROMIUM_FLAGS="--host-resolver-rules=\"MAP * 127.0.0.1:$TAVIMORA_TEST_PORT\""
fi

set +e
"$@"
rc=$?
set -e
# The program reads no configuration and stores none: whatever ran here left the configuration
# folder as empty as it was given.
left=$(find "$XDG_CONFIG_HOME" -mindepth 1 2>/dev/null | head -20)
if [ -n "$left" ]; then
    echo "virtual-desktop.sh: written to the configuration folder, which must stay empty:" >&2
    echo "$left" >&2
    [ "$rc" -ne 0 ] || rc=1
fi
exit "$rc"
