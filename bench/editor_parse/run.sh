#!/usr/bin/env bash
# The source editor's first parse of a big document: the real program started
# on a 1 MB mixed document in the mode "editor", a probe in the page records
# every stretch over 50 ms in which the main thread ran no other task, first
# while the document settles and then while it is scrolled to its end (which
# makes CodeMirror parse the whole text). BEFORE=path/to/plumeta runs another
# build by turns in the same run (the one before a change, say).
#
#   bench/editor_parse/run.sh     ROUNDS=n starts of each (default 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
program="${PLUMETA_BIN:-build-test/plumeta}"
[ -x "$program" ] || { echo "editor_parse: $program not found; run 'make build-test'" >&2; exit 1; }
scratch=$(mktemp -d -t plumeta-bench-parse.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
ui/node_modules/.bin/tsc --outDir "$scratch/generate" --module es2022 --target es2022 --skipLibCheck bench/render/page/generate.ts
export GENERATE_MODULE="$scratch/generate/generate.js" PLUMETA_BIN="$(realpath "$program")"
[ -n "${BEFORE:-}" ] && export BEFORE="$(realpath "$BEFORE")"
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" node bench/editor_parse/drive.mjs
