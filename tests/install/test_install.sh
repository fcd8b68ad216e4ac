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

# It installs and starts on this release.
check "package installs and runs" "$(dirname "$0")/package_runs.sh" "$deb"

total=$(grep -c '' "$scratch/contents" || true)
echo "package: $(basename "$deb"), $total entries"
[ "$failures" -eq 0 ]
