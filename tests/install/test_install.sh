#!/usr/bin/env bash
# Installs the built program into a scratch prefix, then builds the Debian packages from debian/
# (scripts/build-package.sh) and checks what a desktop and a packager would read: the desktop
# entry, the metainfo, the icons, the manual pages, the package's contents and lintian's verdict;
# then the package installs and starts. In a release lane (a throwaway root) its autopkgtest runs
# too, with autopkgtest itself.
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
check "manual page reads without a warning" \
    sh -c "LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z '$scratch/usr/share/man/man1/tavimora.1' 2>&1 >/dev/null | (! grep .)"
check "Chinese manual page reads without a warning" \
    sh -c "LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z '$scratch/usr/share/man/zh_CN/man1/tavimora.1' 2>&1 >/dev/null | (! grep .)"
check "man finds the Chinese page under a Chinese locale" \
    sh -c "LC_ALL=C.UTF-8 LANGUAGE=zh_CN MANPATH='$scratch/usr/share/man' man -E UTF-8 -L zh_CN tavimora 2>/dev/null | grep -q '用户命令'"

top=$(cd "$(dirname "$0")/../.." && pwd)
"$top/scripts/build-package.sh" "$scratch/packages" >"$scratch/package.log" 2>&1 \
    || { cat "$scratch/package.log"; exit 1; }
# The program's package (the debug symbols come in a package of their own).
deb=$(ls "$scratch"/packages/tavimora_*.deb)
changes=$(ls "$scratch"/packages/*.changes)
check "lintian: no error, no warning on the source and binary packages" \
    sh -c "lintian --fail-on error,warning '$changes' | tee /dev/stderr | (! grep -E '^[EW]: ')"
dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/contents"
for f in ./usr/bin/tavimora ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
         ./usr/share/icons/hicolor/64x64/apps/$id.png ./usr/share/icons/hicolor/scalable/apps/$id.svg \
         ./usr/share/man/man1/tavimora.1.gz ./usr/share/man/zh_CN/man1/tavimora.1.gz \
         ./usr/share/doc/tavimora/copyright ./usr/share/doc/tavimora/changelog.Debian.gz; do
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
# Its autopkgtest, by autopkgtest itself where the root may be changed at will (a release lane);
# package_runs.sh took the same steps above otherwise.
if [ "${TAVIMORA_THROWAWAY_ROOT:-}" = 1 ]; then
    check "autopkgtest passes" autopkgtest "$deb" "$top" -- null
fi

total=$(grep -c '' "$scratch/contents" || true)
echo "package: $(basename "$deb"), $total entries"
[ "$failures" -eq 0 ]
