#!/usr/bin/env bash
# Runs a test as an ordinary user made for the purpose (tavimora-test), for whom the web page
# sandbox is on as it is for every user but root. Run by root; run by anyone else it does nothing
# and says "skipped" (exit 77): such a run is an ordinary user's already.
#
#   as-user.sh [--reach PATH]... -- CMD...
#
# The command runs in a container (bubblewrap) that sees the machine's files as they are, but for
# these: each PATH it must reach (the source and the build tree) at its own place, with the
# folders above it made passable (a checkout in root's home stays reachable), a /tmp of its own,
# its home in it, and TAVIMORA_TEST_SMALL_DISK, a 64 KiB file system for a test of a full disk,
# which only root could otherwise mount. The container's processes end with it.
set -euo pipefail

reach=()
while [ $# -gt 0 ]; do
    case "$1" in
        --reach) reach+=("$(realpath "$2")"); shift 2 ;;
        --) shift; break ;;
        *) echo "as-user.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
[ $# -gt 0 ] || { echo "as-user.sh: no command given" >&2; exit 2; }

if [ "$(id -u)" -ne 0 ]; then
    echo "as-user.sh: this run is an ordinary user's already; its tests run with the sandbox on"
    exit 77
fi
command -v bwrap >/dev/null || { echo "as-user.sh: bubblewrap is missing (scripts/install-deps.sh)" >&2; exit 1; }
user=$("$(dirname "$0")/test-user.sh")

# True when folder $1 is $2 or above it.
above() { [ "$1" = / ] || [ "$1" = "$2" ] || [[ $2 == "$1"/* ]]; }

# The machine's top folders as they are, those above a path to reach made anew (passable, empty
# but for the path), /proc, /dev, /sys and /tmp as the container needs them.
args=(--proc /proc --dev-bind /dev /dev --ro-bind /sys /sys --perms 1777 --tmpfs /tmp)
for top in /*; do
    case "$top" in /proc | /dev | /sys | /tmp) continue ;; esac  # made below
    needed=0
    for path in "${reach[@]}"; do above "$top" "$path" && needed=1; done
    if [ "$needed" = 1 ]; then
        continue
    elif [ -L "$top" ]; then
        args+=(--symlink "$(readlink "$top")" "$top")
    elif [ -d "$top" ]; then
        args+=(--bind "$top" "$top")
    fi
done
for path in "${reach[@]}"; do
    inside=0
    for other in "${reach[@]}"; do [ "$other" != "$path" ] && above "$other" "$path" && inside=1; done
    [ "$inside" = 1 ] && continue
    # A path below /tmp is bound onto the container's own /tmp: bubblewrap reads each source on
    # the machine as it is.
    case "$(dirname "$path")" in / | /tmp) ;; *) args+=(--perms 0755 --dir "$(dirname "$path")") ;; esac
    args+=(--bind "$path" "$path")
done
args+=(--size 65536 --perms 1777 --tmpfs /tmp/small-disk)

uid=$(id -u "$user")
gid=$(id -g "$user")
exec bwrap "${args[@]}" --unshare-pid --die-with-parent \
    --setenv TAVIMORA_TEST_SMALL_DISK /tmp/small-disk \
    --unsetenv XDG_RUNTIME_DIR --unsetenv DBUS_SESSION_BUS_ADDRESS --unsetenv XAUTHORITY \
    -- sh -c 'user=$0 uid=$1 gid=$2; shift 2
              install -d -m 700 -o "$uid" -g "$gid" /tmp/home &&
              exec setpriv --reuid="$uid" --regid="$gid" --init-groups env HOME=/tmp/home USER="$user" LOGNAME="$user" "$@"' \
    "$user" "$uid" "$gid" "$@"
