#!/usr/bin/env bash
# Builds Tavimora's Debian source and binary packages from debian/, as Debian builds packages
# (dpkg-buildpackage), for the release this machine (or lane root) runs, and checks them with
# lintian. The packages land in OUT (default build/packages):
#
#   tavimora_1.0.0.orig.tar.xz              the source as released: the committed tree (HEAD)
#                                           without debian/; changes not committed are not in it
#   tavimora_1.0.0-1~deb12.dsc, .debian.tar.xz
#   tavimora_1.0.0-1~deb12_amd64.deb, .changes, .buildinfo, and the debug symbols
#   tavimora-dbgsym_1.0.0-1~deb12_amd64.deb
#
#   scripts/build-package.sh [OUT]
#
# The version is debian/changelog's with the release's suffix (~deb12, ~deb13; none on testing),
# and the changelog entry names the release's code name.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${1:-$top/build/packages}")

version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
upstream=${version%-*}
release=$(. /etc/os-release && echo "${VERSION_ID:-}")
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
release=${release%%.*}

work=$(mktemp -d /tmp/tavimora-package-build.XXXXXX)
trap 'rm -rf "$work"' EXIT
src="$work/tavimora-$upstream"
mkdir "$src"
# The released source: the tree as committed, without packaging; never a build tree, cache or
# file lying in the checkout. The checkout may belong to another user than the one building.
git -c safe.directory="$top" -C "$top" rev-parse --verify -q HEAD >/dev/null \
    || { echo "build-package.sh: $top is not a git checkout with a commit to release" >&2; exit 1; }
git -c safe.directory="$top" -C "$top" archive --format=tar HEAD -- . ':(exclude)debian' | tar -C "$src" -xf -
tar -C "$work" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$(stat -c %Y "$top/debian/changelog")" \
    -cJf "$work/tavimora_$upstream.orig.tar.xz" "tavimora-$upstream"
cp -r "$top/debian" "$src/debian"
if [ -n "$release" ]; then
    sed -i "1s/^tavimora ($version) unstable;/tavimora ($version~deb$release) $codename;/" "$src/debian/changelog"
fi

# The compiler cache of the machine's own builds, whatever home debhelper gives the build.
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}
(cd "$src" && dpkg-buildpackage -us -uc -j"$(nproc)") >"$work/build.log" 2>&1 \
    || { tail -60 "$work/build.log"; echo "build-package.sh: dpkg-buildpackage failed" >&2; exit 1; }

mkdir -p "$out"
rm -f "$out"/tavimora_* "$out"/tavimora-dbgsym_*
cp "$work"/tavimora_* "$work"/tavimora-dbgsym_* "$out"/
echo "Packages in $out:"
ls -1 "$out"
