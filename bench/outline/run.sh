#!/usr/bin/env bash
# Outline benchmark: the script time of a keystroke in a 1 MB document with the
# outline shown against without it, in Node, as a ratio measured in one run;
# then key press → painted frame in the real program (webkit.mjs; WEBKIT=0
# skips it). PRESSES=N and WEBKIT_PRESSES=N set the keystrokes per round.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
(cd "$here/../../ui" && BENCH_OUT="$out" npx vite build --config "$here/node.vite.mjs")
node "$out/node.mjs"

# The same keystroke inside WebKit, in the real program (test build), when built.
program="$here/../../build-test/plumeta"
if [ -x "$program" ] && [ "${WEBKIT:-1}" = 1 ]; then
  "$here/../../ui/node_modules/.bin/tsc" --outDir "$out/generate" --module es2022 --target es2022 --skipLibCheck \
    "$here/../render/page/generate.ts"
  GENERATE_MODULE="$out/generate/generate.js" PLUMETA_BIN="$(realpath "$program")" \
    xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" node "$here/webkit.mjs"
fi
