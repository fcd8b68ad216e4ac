#!/usr/bin/env bash
# Installs the built program into a scratch prefix and packs it as a .deb, then checks what a
# desktop would read: the desktop entry, the metainfo, the icons and the package's contents.
#   test_install.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d /tmp/tavimora-install.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
id=com.zorvane.tavimora
failures=0
check() { # description, command...
    local what=$1; shift
    if "$@" >"$scratch/out" 2>&1; then echo "ok: $what"; else
        echo "FAILED: $what"; cat "$scratch/out"; failures=$((failures + 1)); fi
}

cmake --install "$build" --prefix "$scratch/usr" >/dev/null
check "program installed" test -x "$scratch/usr/bin/tavimora"
check "desktop entry valid" desktop-file-validate "$scratch/usr/share/applications/$id.desktop"
check "desktop entry names the installed icon" grep -qx "Icon=$id" "$scratch/usr/share/applications/$id.desktop"
check "metainfo valid" appstreamcli validate --no-net "$scratch/usr/share/metainfo/$id.metainfo.xml"
check "64x64 icon" sh -c "file '$scratch/usr/share/icons/hicolor/64x64/apps/$id.png' | grep -q '64 x 64'"
check "scalable icon" grep -q "<svg" "$scratch/usr/share/icons/hicolor/scalable/apps/$id.svg"

(cd "$build" && cpack -B "$scratch/package" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/package/*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/contents"
for f in ./usr/bin/tavimora ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
         ./usr/share/icons/hicolor/64x64/apps/$id.png ./usr/share/icons/hicolor/scalable/apps/$id.svg; do
    check "package holds $f" grep -qx "$f" "$scratch/contents"
done
check "package depends on the web engine it links" \
    sh -c "dpkg-deb -f '$deb' Depends | grep -q libqt6webenginewidgets6"
release=$(. /etc/os-release && echo "${VERSION_ID:-}")
if [ -n "$release" ]; then
    check "package named for Debian $release" sh -c "basename '$deb' | grep -q '~deb${release}_'"
else
    check "package of a release without a number named for none" sh -c "! basename '$deb' | grep -q '~deb'"
fi

# It installs and starts on this release: here for real when this is a throwaway root (the
# Debian 13 lane), otherwise as far as apt can tell without changing the machine, and started
# from the unpacked package.
here=$(cd "$(dirname "$0")" && pwd)
if [ "${TAVIMORA_THROWAWAY_ROOT:-}" = 1 ]; then
    check "package installs" apt-get install -y -q "$deb"
    program=/usr/bin/tavimora
else
    check "package installs (as apt would)" apt-get install -s -q "$deb"
    dpkg-deb -x "$deb" "$scratch/unpacked"
    program="$scratch/unpacked/usr/bin/tavimora"
fi
check "installed program names its versions" sh -c "'$program' --version | grep -q '^Tavimora .*' && '$program' --version | grep -q 'Chromium [0-9]'"
check "installed program starts, shows its window and closes" "$here/../harness/virtual-desktop.sh" -- sh -c '
    "$1" & p=$!
    for _ in $(seq 300); do wmctrl -l | grep -q "Tavimora--" && break; sleep 0.1; done
    wmctrl -l | grep -q "Tavimora--" || { kill $p; exit 1; }
    kill -TERM $p; wait $p' start "$program"
if [ "${TAVIMORA_THROWAWAY_ROOT:-}" = 1 ]; then
    check "package removes" apt-get remove -y -q tavimora
fi

total=$(grep -c '' "$scratch/contents" || true)
echo "package: $(basename "$deb"), $total entries"
[ "$failures" -eq 0 ]
