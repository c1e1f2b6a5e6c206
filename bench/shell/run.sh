#!/usr/bin/env bash
# Shell benchmark: key press → painted frame in the real program (test build),
# one group in the mode "split" against the same group in the mode "editor",
# for mixed documents of 20 KB, 200 KB and 1 MB and a dense one of 1 MB.
# Rounds alternate the two modes.
#
#   bench/shell/run.sh [presses per round]     (default 15; needs build-test/plumeta)
set -euo pipefail
cd "$(dirname "$0")/../.."
program="${PLUMETA_BIN:-build-test/plumeta}"
[ -x "$program" ] || { echo "shell: $program not found; run 'make build-test'" >&2; exit 1; }
scratch=$(mktemp -d -t plumeta-bench-shell.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
# The documents come from the render benchmarks' generator.
ui/node_modules/.bin/tsc --outDir "$scratch/generate" --module es2022 --target es2022 --skipLibCheck bench/render/page/generate.ts
export GENERATE_MODULE="$scratch/generate/generate.js"
export PLUMETA_BIN="$program" PRESSES="${1:-15}"
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" node bench/shell/drive.mjs
