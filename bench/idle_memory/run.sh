#!/usr/bin/env bash
# Memory with no document open: the program started on an empty session
# against the bare WebKitGTK window of bench/startup (one web view, an empty
# page from a custom scheme), started by turns in the same run. Each sample is
# the PSS of the whole process tree (UI, web and network processes) once the
# first paint is reported and the tree has been quiet for two seconds.
#
#   bench/idle_memory/run.sh     ROUNDS=n starts of each (default 5)
set -euo pipefail
cd "$(dirname "$0")/../.."
program="${PLUMETA_BIN:-build-test/plumeta}"
[ -x "$program" ] || { echo "idle_memory: $program not found; run 'make build-test'" >&2; exit 1; }
out=bench/out/idle_memory
mkdir -p "$out"
flags=$(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
# shellcheck disable=SC2086
cc -O2 -o "$out/bare" bench/startup/bare.c $flags
export PLUMETA_BIN="$(realpath "$program")" BARE_BIN="$(realpath "$out/bare")"
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" node bench/idle_memory/drive.mjs
