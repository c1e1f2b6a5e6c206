#!/usr/bin/env bash
# Files benchmark: opening files from the explorer against read_file alone, and
# showing large workspaces in the explorer. Needs the test build (make build-test).
# OPEN_ONLY=1 times the opening alone; PLUMETA_BIN=path another build.
set -euo pipefail
cd "$(dirname "$0")/../.."
export PLUMETA_BIN="${PLUMETA_BIN:-build-test/plumeta}"
[ -x "$PLUMETA_BIN" ] || { echo "files bench: $PLUMETA_BIN not found; run 'make build-test' first" >&2; exit 1; }
scratch=$(mktemp -d -t plumeta-bench-home.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" node bench/files/drive.mjs "${ROUNDS:-5}"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
