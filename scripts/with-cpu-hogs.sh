#!/usr/bin/env bash
# Runs a command with CPU hogs beside it (a shell loop each, at the same priority as the
# command), as on a busy CI machine; the hogs stop with the command, whatever ends it.
#
#   scripts/with-cpu-hogs.sh [N] COMMAND...     N hogs, default 2; e.g. scripts/with-cpu-hogs.sh make test
set -uo pipefail
hogs=2
if [[ ${1:-} =~ ^[0-9]+$ ]]; then
    hogs=$1
    shift
fi
[ $# -gt 0 ] || { echo "usage: scripts/with-cpu-hogs.sh [N] COMMAND..." >&2; exit 2; }
pids=()
for _ in $(seq "$hogs"); do
    setpriv --pdeathsig KILL bash -c 'while :; do :; done' &
    pids+=($!)
done
trap 'kill "${pids[@]}" 2>/dev/null' EXIT
trap 'exit 130' INT TERM
"$@"
