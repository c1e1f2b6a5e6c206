#!/usr/bin/env bash
# Images benchmark: a note with 200 local pictures against the same note with
# the pictures inline as data: URIs. Needs the test build (make build-test).
set -euo pipefail
cd "$(dirname "$0")/../.."
export PLUMETA_BIN="${PLUMETA_BIN:-build-test/plumeta}"
[ -x "$PLUMETA_BIN" ] || { echo "images bench: $PLUMETA_BIN not found; run 'make build-test' first" >&2; exit 1; }
scratch=$(mktemp -d -t plumeta-bench-home.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" node bench/images/drive.mjs "${ROUNDS:-5}"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
