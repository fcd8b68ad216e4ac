#!/usr/bin/env bash
# Installs a Tavimora package and starts it as a user would: the window shows, the five pages
# load, SIGTERM ends it with exit code 0. For real in a throwaway root (a release lane), where
# the package is removed again; elsewhere as far as apt can tell without changing the machine,
# and started from the unpacked package.
#
#   package_runs.sh PATH/TO/tavimora_VERSION_ARCH.deb [--engine-from-backports]
#
# --engine-from-backports: the web engine apt chose for it must come from backports, and the
# program must say that engine's version.
set -euo pipefail
deb=$(realpath "$1")
backports=0
[ "${2:-}" = --engine-from-backports ] && backports=1
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d /tmp/tavimora-package.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
failures=0
check() { # description, command...
    local what=$1; shift
    if "$@" >"$scratch/out" 2>&1; then echo "ok: $what"; else
        echo "FAILED: $what"; cat "$scratch/out"; failures=$((failures + 1)); fi
}

if [ "${TAVIMORA_THROWAWAY_ROOT:-}" = 1 ]; then
    check "$(basename "$deb") installs" apt-get install -y -q "$deb"
    program=/usr/bin/tavimora
else
    check "$(basename "$deb") installs (as apt would)" apt-get install -s -q "$deb"
    dpkg-deb -x "$deb" "$scratch/unpacked"
    program="$scratch/unpacked/usr/bin/tavimora"
fi
check "installed program names its versions" \
    sh -c "'$program' --version | grep -q '^Tavimora ' && '$program' --version | grep -q 'Chromium [0-9]'"
if [ "$backports" = 1 ]; then
    engine=$(dpkg-query -W -f '${Version}' libqt6webenginecore6)
    check "the engine installed with it is backports' ($engine)" sh -c "echo '$engine' | grep -q '~bpo'"
    check "the program runs on that engine" \
        sh -c "'$program' --version | grep -q 'Qt WebEngine ${engine%%[+~-]*}:'"
fi
check "installed program starts, shows its window, loads its pages and ends on SIGTERM" \
    "$here/../harness/virtual-desktop.sh" -- "$here/starts.sh" "$program"
if [ "${TAVIMORA_THROWAWAY_ROOT:-}" = 1 ]; then
    check "package removes" apt-get remove -y -q tavimora
fi
[ "$failures" -eq 0 ]
