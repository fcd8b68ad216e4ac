#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Tavimora, skipping those present;
# with the argument "bench", also those the benchmarks need, with "lanes" those that make and
# enter the release lanes' roots (scripts/lane.sh).
set -euo pipefail

packages=(
    # build
    build-essential cmake g++ make pkgconf ccache
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-webengine-dev qt6-webengine-dev-tools libgl-dev
    # run
    qt6-qpa-plugins qt6-wayland libqt6webenginecore6-bin qt6-translations-l10n fonts-wqy-zenhei
    # installing and packaging (the Debian way: dpkg-buildpackage, lintian, autopkgtest)
    desktop-file-utils appstream dpkg-dev file debhelper lintian autopkgtest man-db git
    # the virtual desktop of the tests and of a run without a display
    xvfb openbox tint2 x11-utils x11-xserver-utils xdotool wmctrl imagemagick python3 procps
    # a printed page's text
    poppler-utils
    # the test server's self-signed certificate
    openssl
    # an engine thread slowed down, as on a busy machine
    strace
    # a Wayland compositor for the tests (headless)
    weston
    # Chinese typed through the two input methods, each with its pinyin engine
    fcitx5 fcitx5-pinyin fcitx5-frontend-qt6 ibus ibus-libpinyin
    # the desktop's accessibility bus, and a screen reader's view of it for the tests
    dbus-daemon at-spi2-core libglib2.0-bin python3-gi gir1.2-atspi-2.0
    # root's test run runs the window and end-to-end tests again as an ordinary user
    bubblewrap passwd util-linux
)

# The benchmarks also need a stock browser and X access from Debian's own Python.
case "${1:-}" in
    bench) packages+=(chromium python3-xlib) ;;
    lanes) packages+=(debootstrap) ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
