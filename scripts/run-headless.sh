#!/usr/bin/env bash
# Runs BUILD/tavimora on a virtual desktop (no display needed), with every host served by the
# local page server. Once the five pages have loaded, or after 60 s, it saves a screenshot
# (BUILD/screenshot.png), closes the window as a user would and exits with the program's exit code.
#
#   scripts/run-headless.sh [BUILD]      BUILD: the build folder, build/ of the checkout by default
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$top/build}")
shot="$build/screenshot.png"

exec "$top/tests/harness/virtual-desktop.sh" --monitors 1280x800+0+0 -- bash -c '
    set -u
    "$1/tavimora" &
    app=$!
    for _ in $(seq 600); do
        loaded=$(grep -c "\"path\": \"/__loaded\"" "$TAVIMORA_TEST_LOG" || true)
        [ "$loaded" -ge 5 ] && break
        kill -0 $app 2>/dev/null || break
        sleep 0.1
    done
    sleep 0.5
    import -window root "$2"
    echo "Screenshot of the running program: $2"
    wmctrl -c "Tavimora--" || true
    for _ in $(seq 200); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
    kill $app 2>/dev/null && echo "tavimora did not close within 20 s" >&2
    wait $app
' run-headless "$build" "$shot"
