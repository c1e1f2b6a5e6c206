#!/usr/bin/env bash
# Outline benchmark: the script time of a keystroke in a 1 MB document with the
# outline shown against without it, in Node, as a ratio measured in one run.
# PRESSES=N sets the keystrokes per round.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
(cd "$here/../../ui" && BENCH_OUT="$out" npx vite build --config "$here/node.vite.mjs")
node "$out/node.mjs"
