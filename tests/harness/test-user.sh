#!/usr/bin/env bash
# Makes the ordinary user the tests run the program as, once (run by root), and prints its name.
set -euo pipefail
user=tavimora-test
if ! id -u "$user" >/dev/null 2>&1; then
    # Two tests may make it at once: the one that loses finds it made.
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" 2>/dev/null \
        || id -u "$user" >/dev/null
fi
echo "$user"
