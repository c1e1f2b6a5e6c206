#!/usr/bin/env bash
# Open benchmark: the real program (test build) started on a 1 MB mixed
# document in the mode "split" against the mode "editor" (CodeMirror alone),
# one start per sample, the modes by turns. ROUNDS=n starts per mode
# (default 5), SIZE_KB=n another document size.
set -euo pipefail
cd "$(dirname "$0")/../.."
program="${PLUMETA_BIN:-build-test/plumeta}"
[ -x "$program" ] || { echo "open: $program not found; run 'make build-test'" >&2; exit 1; }
scratch=$(mktemp -d -t plumeta-bench-open.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
ui/node_modules/.bin/tsc --outDir "$scratch/generate" --module es2022 --target es2022 --skipLibCheck bench/render/page/generate.ts
export GENERATE_MODULE="$scratch/generate/generate.js" PLUMETA_BIN="$(realpath "$program")"
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" node bench/open/drive.mjs
