#!/usr/bin/env bash
# Runs a command on the source tree inside the root of another Debian release: a release lane.
#
#   scripts/lane.sh LANE COMMAND...        e.g. scripts/lane.sh debian13 make test BUILD=/build
#
# Lanes:
#   debian13            Debian 13 (trixie), with its updates and security suites
#   debian13-backports  the same, with the web engine from trixie-backports
#   testing             Debian testing
#
# Each lane has a root of its own under $TAVIMORA_LANES (default /var/cache/tavimora-lanes), outside
# any checkout, made with debootstrap from the archive the machine's own apt uses, and brought up
# to date (a full upgrade and the package list of scripts/install-deps.sh) on the first run of
# each day and whenever the package list or this script changes. A lock keeps two runs of one
# lane apart.
#
# The debian13-backports root starts as a copy of the debian13 root where that one is made (its
# compiler cache included, not its build tree), and takes the engine from backports in its first
# update: the two differ in the engine only.
#
# The command runs in a container (bubblewrap): private mount, PID and IPC namespaces, the root as
# /, the checkout bound read-only at /src, a minimal /dev of its own, /build in the root for build
# trees. The container lives exactly as long as this script, and this script as long as whoever
# started it (make, CI): whatever ends either, SIGKILL included, its processes are killed and its
# mounts go with its namespace; nothing is ever mounted on the host, so deleting a root or a build
# tree cannot reach the host's files or the checkout.
set -euo pipefail

# Tied to the process that started it: when that one ends, this one is killed (and with it the
# container, below), even if nobody is left to kill it.
if [ -z "${TAVIMORA_LANE_TIED:-}" ]; then
    TAVIMORA_LANE_TIED=1 exec setpriv --pdeathsig KILL "$0" "$@"
fi
unset TAVIMORA_LANE_TIED

usage() { echo "usage: scripts/lane.sh debian13|debian13-backports|testing COMMAND..." >&2; exit 2; }
[ $# -ge 2 ] || usage
lane=$1
shift
case "$lane" in
    debian13) suite=trixie updates=(trixie-updates) security=trixie-security backports="" ;;
    debian13-backports) suite=trixie updates=(trixie-updates trixie-backports) security=trixie-security backports=trixie-backports ;;
    testing) suite=testing updates=() security="" backports="" ;;
    *) usage ;;
esac

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
lanes=${TAVIMORA_LANES:-/var/cache/tavimora-lanes}
home="$lanes/$lane"
root="$home/root"

[ "$(id -u)" -eq 0 ] || { echo "lane.sh: making and entering a root takes root" >&2; exit 1; }
command -v debootstrap >/dev/null && command -v bwrap >/dev/null || "$top/scripts/install-deps.sh" lanes

mkdir -p "$home"
exec {lock}>"$home/lock"
if ! flock -n "$lock"; then
    echo "lane.sh: waiting for another run of the $lane lane to end (it holds $home/lock)"
    flock -w 3600 "$lock" || { echo "lane.sh: another run of the $lane lane holds $home/lock" >&2; exit 1; }
fi

# The archive the machine's apt is set up with: the main one and the security one, from the
# deb822 sources or the one-line list.
archives() {
    local f
    {
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] || continue
            awk 'BEGIN { RS = ""; FS = "\n" }
                 { uris = ""; suites = ""
                   for (i = 1; i <= NF; i++) {
                       if ($i ~ /^URIs:/) uris = substr($i, 6)
                       if ($i ~ /^Suites:/) suites = substr($i, 8)
                   }
                   split(uris, u, " "); if (u[1] != "") print (suites ~ /-security/ ? "security" : "main"), u[1] }' "$f"
        done
        for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [ -f "$f" ] || continue
            awk '$1 == "deb" { uri = ($2 ~ /^\[/) ? $3 : $2; suite = ($2 ~ /^\[/) ? $4 : $3
                               print (suite ~ /-security/ ? "security" : "main"), uri }' "$f"
        done
    } | awk '!seen[$1]++'
}
archive=$(archives | awk '$1 == "main" { print $2 }')
security_archive=$(archives | awk '$1 == "security" { print $2 }')
[ -n "$archive" ] || { echo "lane.sh: the machine's apt sources name no Debian archive" >&2; exit 1; }

# Runs a command in the lane's container. The checkout is read-only there: builds go to /build.
enter() {
    bwrap --bind "$root" / \
        --ro-bind "$top" /src \
        --ro-bind /etc/resolv.conf /etc/resolv.conf \
        --ro-bind /sys /sys \
        --proc /proc --dev /dev --perms 1777 --tmpfs /dev/shm --perms 1777 --tmpfs /tmp \
        --unshare-pid --unshare-ipc --die-with-parent --new-session \
        --chdir /src \
        --clearenv --setenv HOME /root --setenv LANG C.UTF-8 --setenv TERM "${TERM:-dumb}" \
        --setenv PATH /usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        --setenv DEBIAN_FRONTEND noninteractive --setenv PYTHONDONTWRITEBYTECODE 1 \
        --setenv TAVIMORA_LANE "$lane" --setenv TAVIMORA_THROWAWAY_ROOT 1 \
        "$@"
}

if [ ! -x "$root/usr/bin/apt-get" ]; then
    rm -rf --one-file-system "$root" "$root.partial"
    base="$lanes/debian13"
    if [ "$lane" = debian13-backports ] && [ -x "$base/root/usr/bin/apt-get" ]; then
        echo "Making the $lane root in $root from the debian13 root"
        # Under the debian13 lane's lock, so that nothing changes it while it is copied.
        exec {baselock}>"$base/lock"
        flock -w 3600 "$baselock" || { echo "lane.sh: the debian13 lane holds $base/lock" >&2; exit 1; }
        mkdir "$root.partial"
        tar -C "$base/root" --one-file-system --numeric-owner --exclude=./build -cf - . \
            | tar -C "$root.partial" --numeric-owner -xpf -
        exec {baselock}>&-
        rm -f "$home/updated"
    else
        echo "Making the $lane root in $root from $archive"
        # In mount and PID namespaces of its own, tied to this script: whatever ends it, nothing
        # debootstrap mounted in the new root stays mounted and none of its processes stay behind.
        setpriv --pdeathsig KILL unshare --mount --pid --fork --kill-child \
            debootstrap --variant=minbase "$suite" "$root.partial" "$archive" >"$home/debootstrap.log" 2>&1 \
            || { tail -20 "$home/debootstrap.log" >&2; exit 1; }
    fi
    mv "$root.partial" "$root"
    rm -f "$root/etc/apt/sources.list"
    mkdir -p "$root/build"
fi

# The lane's suites, written anew each run.
{
    printf 'Types: deb\nURIs: %s\nSuites: %s %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$archive" "$suite" "${updates[*]}"
    if [ -n "$security" ] && [ -n "$security_archive" ]; then
        printf '\nTypes: deb\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
            "$security_archive" "$security"
    fi
} >"$root/etc/apt/sources.list.d/debian.sources"
if [ -n "$backports" ]; then
    # Every package built from the engine's source comes from backports, the rest from the release.
    printf 'Package: src:qt6-webengine\nPin: release n=%s\nPin-Priority: 990\n' "$backports" \
        >"$root/etc/apt/preferences.d/engine-from-backports"
fi
if [ "$suite" = testing ]; then
    # The archive these machines reach may be a snapshot a few weeks old, and testing's Release
    # file says it expires after a week: in this throwaway root only, stale is accepted.
    echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99lane-snapshot"
fi

# Up to date once a day of use, and with the package list and this way of updating as they are
# now.
wanted="$(date -u +%F) $(cat "$top/scripts/install-deps.sh" "$top/scripts/lane.sh" | sha256sum | cut -d' ' -f1)"
if [ "$(cat "$home/updated" 2>/dev/null)" != "$wanted" ]; then
    # A run killed while it installed leaves dpkg to finish its work first.
    enter dpkg --configure -a
    enter apt-get update -q
    # A full upgrade: a newer engine may bring packages of its own (the backports engine into a
    # copy of the Debian 13 root does); a plain upgrade would hold the engine's packages back
    # and leave parts of two engines installed.
    enter apt-get full-upgrade -y -q
    enter scripts/install-deps.sh
    if [ -n "$backports" ]; then
        # The whole engine from backports, or the lane tests nothing it means to.
        stale=$(enter dpkg-query -W -f '${db:Status-Abbrev} ${source:Package} ${Package} ${Version}\n' \
            | awk '$1 == "ii" && $2 == "qt6-webengine" && $4 !~ /~bpo/ { print $3, $4 }')
        [ -z "$stale" ] || { echo "lane.sh: engine packages not from $backports:" $stale >&2; exit 1; }
    fi
    echo "$wanted" >"$home/updated"
fi

enter "$@"
